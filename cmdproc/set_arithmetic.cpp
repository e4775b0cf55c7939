// SET /A: integer arithmetic on environment variables, by recursive descent over the
// operators in their order of precedence.
#include "cmdproc/set_arithmetic.h"

#include "base/text.h"
#include "cmdproc/batch.h"
#include "platform/environment.h"

#include <cstdint>
#include <cstdlib>

namespace vosku::cmdproc {

namespace {

// Parentheses nest at most this deep, so that no text can exhaust the stack.
constexpr int max_depth = 100;

// The value as a 32-bit signed integer, wrapping as the processor's arithmetic does.
std::int32_t wrap(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

bool name_start(char c) {
    return is_ascii_letter(c) || c == '_' || c == '$' || c == '#' || c == '@';
}

bool name_byte(char c) {
    return name_start(c) || (c >= '0' && c <= '9') || c == '.';
}

class Evaluator {
public:
    explicit Evaluator(std::string_view text) {
        for (char c : text)
            if (c != '"') text_ += c;
    }

    bool run(long& result, std::string& error) {
        std::int32_t value = 0;
        for (;;) {
            if (!assignment(value)) break;
            skip();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size()) fail(peek() == ')' ? "Unbalanced parenthesis." : "Missing operator.");
            break;
        }
        if (!error_.empty()) {
            error = error_;
            return false;
        }
        result = value;
        return true;
    }

private:
    char peek(std::size_t ahead = 0) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }
    void skip() {
        while (pos_ < text_.size() && is_blank(text_[pos_]))
            ++pos_;
    }
    bool fail(const char* message) {
        if (error_.empty()) error_ = message;
        return false;
    }
    bool at(std::string_view op) const { return std::string_view(text_).substr(pos_, op.size()) == op; }

    static std::int32_t variable(const std::string& name) {
        const char* value = variable_value(name);
        if (!value) return 0;
        char* end = nullptr;
        long long n = std::strtoll(value, &end, 0);
        return end && *end == '\0' ? wrap(n) : 0;
    }

    // A variable name followed by an assignment operator, or the next level.
    bool assignment(std::int32_t& value) {
        if (++depth_ > max_depth) return fail("The expression is nested too deeply.");
        bool ok = assignment_here(value);
        --depth_;
        return ok;
    }

    bool assignment_here(std::int32_t& value) {
        skip();
        std::size_t start = pos_;
        if (name_start(peek())) {
            std::size_t end = pos_;
            while (end < text_.size() && name_byte(text_[end]))
                ++end;
            std::string name = text_.substr(pos_, end - pos_);
            pos_ = end;
            skip();
            static const char* const ops[] = {"<<=", ">>=", "*=", "/=", "%=", "+=",
                                              "-=",  "&=",  "^=", "|=", "="};
            for (const char* op : ops) {
                std::string_view o(op);
                if (!at(o) || (o == "=" && peek(1) == '=')) continue;
                pos_ += o.size();
                std::int32_t right = 0;
                if (!assignment(right)) return false;
                std::int32_t left = variable(name);
                if (o != "=" && !apply(o.substr(0, o.size() - 1), left, right, value)) return false;
                if (o == "=") value = right;
                for (char& c : name)
                    c = ascii_upper(c);
                sys_setenv(name.c_str(), std::to_string(value).c_str());
                return true;
            }
            pos_ = start;
        }
        return binary(0, value);
    }

    bool apply(std::string_view op, std::int32_t left, std::int32_t right, std::int32_t& out) {
        std::int64_t a = left, b = right;
        if (op == "*") out = wrap(a * b);
        else if (op == "/" || op == "%") {
            if (b == 0) return fail("Divide by zero error.");
            if (a == INT32_MIN && b == -1) out = op == "/" ? INT32_MIN : 0;
            else out = wrap(op == "/" ? a / b : a % b);
        } else if (op == "+") out = wrap(a + b);
        else if (op == "-") out = wrap(a - b);
        else if (op == "<<") out = b < 0 || b > 31 ? 0 : wrap(static_cast<std::int64_t>(static_cast<std::uint32_t>(left) << b));
        else if (op == ">>") out = b < 0 || b > 31 ? (left < 0 ? -1 : 0) : left >> b;
        else if (op == "&") out = left & right;
        else if (op == "^") out = left ^ right;
        else if (op == "|") out = left | right;
        return true;
    }

    // The binary operators, loosest first.
    bool binary(int level, std::int32_t& value) {
        static const std::string_view levels[][3] = {
            {"|", "", ""}, {"^", "", ""}, {"&", "", ""}, {"<<", ">>", ""}, {"+", "-", ""},
            {"*", "/", "%"}};
        if (level == 6) return unary(value);
        if (!binary(level + 1, value)) return false;
        for (;;) {
            skip();
            std::string_view found;
            for (std::string_view op : levels[level])
                if (!op.empty() && at(op) && peek(op.size()) != '=') {
                    found = op;
                    break;
                }
            if (found.empty()) return true;
            pos_ += found.size();
            std::int32_t right = 0;
            if (!binary(level + 1, right)) return false;
            if (!apply(found, value, right, value)) return false;
        }
    }

    bool unary(std::int32_t& value) {
        skip();
        char c = peek();
        if (c == '!' || c == '~' || c == '-' || c == '+') {
            ++pos_;
            if (++depth_ > max_depth) return fail("The expression is nested too deeply.");
            bool ok = unary(value);
            --depth_;
            if (!ok) return false;
            if (c == '!') value = value == 0;
            if (c == '~') value = ~value;
            if (c == '-') value = wrap(-static_cast<std::int64_t>(value));
            return true;
        }
        if (c == '(') {
            ++pos_;
            if (++depth_ > max_depth) return fail("The expression is nested too deeply.");
            std::int32_t inner = 0;
            bool ok = assignment(inner);
            skip();
            while (ok && peek() == ',') {
                ++pos_;
                ok = assignment(inner);
                skip();
            }
            --depth_;
            if (!ok) return false;
            if (peek() != ')') return fail("Unbalanced parenthesis.");
            ++pos_;
            value = inner;
            return true;
        }
        if (c >= '0' && c <= '9') return number(value);
        if (name_start(c)) {
            std::size_t end = pos_;
            while (end < text_.size() && name_byte(text_[end]))
                ++end;
            value = variable(text_.substr(pos_, end - pos_));
            pos_ = end;
            return true;
        }
        return fail("Missing operand.");
    }

    bool number(std::int32_t& value) {
        std::size_t end = pos_;
        while (end < text_.size() && (is_ascii_letter(text_[end]) || (text_[end] >= '0' && text_[end] <= '9')))
            ++end;
        std::string digits = text_.substr(pos_, end - pos_);
        pos_ = end;
        int base = 10;
        std::size_t from = 0;
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            base = 16;
            from = 2;
        } else if (digits.size() > 1 && digits[0] == '0') {
            base = 8;
            from = 1;
        }
        std::uint64_t n = 0;
        for (std::size_t i = from; i < digits.size(); ++i) {
            char c = ascii_lower(digits[i]);
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99;
            if (d >= base)
                return fail("Invalid number. Numeric constants are either decimal (17), "
                            "hexadecimal (0x11), or octal (021).");
            n = n * static_cast<unsigned>(base) + static_cast<unsigned>(d);
            if (n > 0xffffffffULL)
                return fail("Invalid number. Numbers are limited to 32-bits of precision.");
        }
        value = wrap(static_cast<std::int64_t>(n));
        return true;
    }

    std::string text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::string error_;
};

} // namespace

bool evaluate_arithmetic(std::string_view text, long& result, std::string& error) {
    return Evaluator(text).run(result, error);
}

} // namespace vosku::cmdproc
