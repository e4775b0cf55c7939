// Finds the process's mutable state in the program folders: variables at namespace scope (named
// or anonymous namespaces, the global one, `extern` and `thread_local` definitions included),
// static data members, and `static` or `thread_local` variables of functions (lambdas included)
// that are not constant. State belongs in records (platform/state_registry.h): a file that
// registers a StateRecord may keep one mutable namespace-scope variable, its record. Every other
// finding must be on the allow list, with the reason it stays; a new one fails, and so does a
// line of the list that names nothing mutable any more.
//
// Usage: mutable_state_scan ROOT ALLOW_LIST FOLDER...   (exit 1, one line per problem)
//        mutable_state_scan --list ROOT FOLDER...       (every finding, records marked)
//        mutable_state_scan --self-test
//
// Not a C++ parser: a tokenizer (comments and preprocessor lines dropped, literals kept as one
// token) and a reading of declarations by their shape, made for the way this tree is written. A
// variable is constant when it is `constexpr`, or `const` where it counts: after the last `*` of
// a pointer (`const char* const`), before the `&` of a reference, anywhere in a declaration
// without either. `constinit` alone makes nothing constant.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ---- Tokens ----

enum class Kind { identifier, number, literal, punctuation };

struct Token {
    Kind kind;
    std::string text;
    int line;
};

bool ident_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool ident_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The source as tokens: comments and preprocessor lines dropped, each string or character
// literal one token (raw strings and encoding prefixes included).
std::vector<Token> tokenize(const std::string& s) {
    std::vector<Token> out;
    std::size_t i = 0, n = s.size();
    int line = 1;
    bool line_start = true; // only blanks since the last line end
    auto advance_to = [&](std::size_t to) {
        for (; i < to && i < n; ++i)
            if (s[i] == '\n') line++;
    };
    while (i < n) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
            line_start = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (c == '#' && line_start) { // a preprocessor line, with its continuations
            while (i < n && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < n && s[i + 1] == '\n') {
                    i += 2;
                    ++line;
                    continue;
                }
                if (s.compare(i, 2, "/*") == 0) {
                    std::size_t end = s.find("*/", i + 2);
                    advance_to(end == std::string::npos ? n : end + 2);
                    continue;
                }
                ++i;
            }
            continue;
        }
        line_start = false;
        if (s.compare(i, 2, "//") == 0) {
            while (i < n && s[i] != '\n')
                ++i;
            continue;
        }
        if (s.compare(i, 2, "/*") == 0) {
            std::size_t end = s.find("*/", i + 2);
            advance_to(end == std::string::npos ? n : end + 2);
            continue;
        }
        const int at_line = line;
        if (ident_start(c)) {
            std::size_t end = i;
            while (end < n && ident_char(s[end]))
                ++end;
            std::string word = s.substr(i, end - i);
            bool prefix = word == "L" || word == "u" || word == "U" || word == "u8" ||
                          word == "R" || word == "LR" || word == "uR" || word == "UR" ||
                          word == "u8R";
            if (prefix && end < n && (s[end] == '"' || (s[end] == '\'' && word.back() != 'R'))) {
                i = end; // the literal follows; its prefix is part of it
                if (word.back() == 'R' && s[end] == '"') {
                    std::size_t paren = s.find('(', end + 1);
                    if (paren == std::string::npos) paren = n;
                    std::string close = ")" + s.substr(end + 1, paren - end - 1) + "\"";
                    std::size_t stop = s.find(close, paren);
                    stop = stop == std::string::npos ? n : stop + close.size();
                    advance_to(stop);
                    out.push_back({Kind::literal, "\"\"", at_line});
                    continue;
                }
            } else {
                out.push_back({Kind::identifier, word, at_line});
                i = end;
                continue;
            }
        }
        const char d = s[i];
        if (d == '"' || d == '\'') {
            std::size_t k = i + 1;
            while (k < n && s[k] != d && s[k] != '\n')
                k += s[k] == '\\' ? 2 : 1;
            advance_to(k + 1);
            out.push_back({Kind::literal, d == '"' ? "\"\"" : "''", at_line});
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(d)) ||
            (d == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            std::size_t end = i;
            while (end < n && (ident_char(s[end]) || s[end] == '.' || s[end] == '\'' ||
                               ((s[end] == '+' || s[end] == '-') && end > i &&
                                (s[end - 1] == 'e' || s[end - 1] == 'E' || s[end - 1] == 'p' ||
                                 s[end - 1] == 'P'))))
                ++end;
            out.push_back({Kind::number, s.substr(i, end - i), at_line});
            i = end;
            continue;
        }
        static const char* const joined[] = {
            "::", "->", "...", "&&", "||", "==", "!=", "<=", ">=", "+=", "-=",
            "*=", "/=", "|=",  "&=", "^=", "%=", "++", "--", "[[", "]]"};
        std::string punct(1, d);
        for (const char* j : joined)
            if (s.compare(i, std::strlen(j), j) == 0) {
                punct = j;
                break;
            }
        out.push_back({Kind::punctuation, punct, at_line});
        i += punct.size();
    }
    return out;
}

// ---- Findings ----

struct Finding {
    int line;
    std::string name;  // "name", "function::name" for a function's static
    std::string where; // what kind of variable
};

struct FileScan {
    std::vector<Finding> namespace_scope; // mutable variables at namespace scope
    std::vector<Finding> others;          // static data members and functions' statics
    bool registers_record = false;        // a StateRecord is defined here
};

using Tokens = std::vector<Token>;

bool is(const Tokens& t, std::size_t i, const char* text) {
    return i < t.size() && t[i].text == text;
}

// The index of the token that closes the bracket at `open` ("(", "[", "{"); t.size() if none.
std::size_t matching(const Tokens& t, std::size_t open) {
    const std::string o = t[open].text;
    const std::string c = o == "(" ? ")" : o == "[" ? "]" : o == "[[" ? "]]" : "}";
    int depth = 0;
    for (std::size_t k = open; k < t.size(); ++k) {
        if (t[k].text == o) ++depth;
        if (t[k].text == c && --depth == 0) return k;
        // "[[" and "]]" may also close ordinary brackets: a[b[1]].
        if (o == "[" && t[k].text == "[[") depth += 2;
        if (o == "[" && t[k].text == "]]") {
            depth -= 2;
            if (depth <= 0) return k;
        }
    }
    return t.size();
}

// The index after a "<...>" that starts at `open`; counts only angle brackets, parentheses
// and braces.
std::size_t after_angles(const Tokens& t, std::size_t open) {
    int depth = 0;
    for (std::size_t k = open; k < t.size(); ++k) {
        const std::string& x = t[k].text;
        if (x == "(" || x == "[" || x == "{") {
            k = matching(t, k);
            continue;
        }
        if (x == "<") ++depth;
        if (x == ">" && --depth == 0) return k + 1;
        if (x == ";") return k;
    }
    return t.size();
}

struct Scanner {
    const Tokens& t;
    FileScan& out;

    // One declaration's tokens, with the bodies of classes and initialisers collapsed into one
    // "{}" token; `body_seen` tells whether a class body was among them.
    struct Statement {
        std::vector<std::size_t> at; // token indices, bodies as the index of their "{"
        bool class_body = false;
        std::size_t after_class_body = 0; // index in `at` of the first token after it
    };

    // Scans the declarations from `from` up to `end` (a "}" or t.size()). In a class, only its
    // static data members count.
    void scan_scope(std::size_t from, std::size_t end, bool in_class, const std::string& owner) {
        std::size_t i = from;
        while (i < end) {
            if (is(t, i, ";")) {
                ++i;
                continue;
            }
            if (in_class && (is(t, i, "public") || is(t, i, "private") || is(t, i, "protected")) &&
                is(t, i + 1, ":")) {
                i += 2;
                continue;
            }
            i = scan_declaration(i, end, in_class, owner);
        }
    }

    // Reads one declaration or definition from `i`; the index after it.
    std::size_t scan_declaration(std::size_t i, std::size_t end, bool in_class,
                                 const std::string& owner) {
        Statement st;
        bool has_paren = false, has_equals = false, has_class_key = false;
        bool after_params = false; // a ")" seen since the declarator's parameters began
        bool in_init_list = false; // ": a(1), b{2}" of a constructor
        std::size_t first = i;
        // "namespace X {", "inline namespace {", and a linkage block (extern "C" {).
        if (is(t, i, "namespace") || (is(t, i, "inline") && is(t, i + 1, "namespace"))) {
            std::size_t k = i;
            while (k < end && !is(t, k, "{") && !is(t, k, ";") && !is(t, k, "="))
                ++k;
            if (is(t, k, "{")) {
                std::size_t close = matching(t, k);
                scan_scope(k + 1, close, false, "");
                return close + 1;
            }
            while (k < end && !is(t, k, ";"))
                ++k;
            return k + 1; // an alias
        }
        if (is(t, i, "extern") && i + 1 < end && t[i + 1].kind == Kind::literal &&
            is(t, i + 2, "{")) {
            std::size_t close = matching(t, i + 2);
            scan_scope(i + 3, close, false, "");
            return close + 1;
        }
        while (i < end) {
            const std::string& x = t[i].text;
            if (x == ";") {
                classify(st, in_class, owner);
                return i + 1;
            }
            if (x == "template" && is(t, i + 1, "<")) {
                i = after_angles(t, i + 1);
                continue;
            }
            if (x == "[[") {
                i = matching(t, i) + 1;
                continue;
            }
            if (x == "class" || x == "struct" || x == "union" || x == "enum") has_class_key = true;
            if (x == "(" || x == "[") {
                if (x == "(" && !has_equals) has_paren = true;
                std::size_t close = matching(t, i);
                if (x == "(") {
                    scan_function_statics(i, close, "");
                    if (!in_init_list) after_params = true;
                }
                for (std::size_t k = i; k <= close && k < end; ++k)
                    st.at.push_back(k);
                i = close + 1;
                continue;
            }
            if (x == ":" && after_params && !has_equals) in_init_list = true;
            if (x == "=") has_equals = true;
            if (x == "{") {
                std::size_t close = matching(t, i);
                const bool initialiser =
                    has_equals || (in_init_list && i > first &&
                                   (t[i - 1].kind == Kind::identifier || is(t, i - 1, ">")));
                if (!initialiser && has_class_key && !has_paren && !st.class_body) {
                    st.class_body = true;
                    scan_scope(i + 1, close, true, class_name(st));
                    st.at.push_back(i);
                    st.after_class_body = st.at.size();
                    i = close + 1;
                    continue;
                }
                if (!initialiser && has_paren) { // a function's body
                    scan_function_statics(i, close, function_name(st, owner));
                    return close + 1;
                }
                if (!initialiser && !has_paren && i > first && t[i - 1].kind != Kind::identifier &&
                    !is(t, i - 1, ">") && !is(t, i - 1, "]")) {
                    // A block of its own ("{ ... }" after a requires clause, say).
                    scan_function_statics(i, close, function_name(st, owner));
                    return close + 1;
                }
                scan_function_statics(i, close, "");
                st.at.push_back(i);
                i = close + 1;
                continue;
            }
            st.at.push_back(i);
            ++i;
        }
        classify(st, in_class, owner);
        return i;
    }

    std::string class_name(const Statement& st) const {
        std::string name;
        for (std::size_t k : st.at)
            if (t[k].kind == Kind::identifier && t[k].text != "final" && t[k].text != "alignas")
                name = t[k].text;
        return name;
    }

    // The function a body belongs to: the qualified name before its parameters.
    std::string function_name(const Statement& st, const std::string& owner) const {
        for (std::size_t n = 0; n < st.at.size(); ++n) {
            if (t[st.at[n]].text != "(") continue;
            if (n == 0 || t[st.at[n - 1]].kind != Kind::identifier) continue;
            std::size_t k = n - 1;
            std::string name = t[st.at[k]].text;
            if (k > 0 && t[st.at[k - 1]].text == "~") name = "~" + name, --k;
            while (k >= 2 && t[st.at[k - 1]].text == "::" &&
                   t[st.at[k - 2]].kind == Kind::identifier) {
                name = t[st.at[k - 2]].text + "::" + name;
                k -= 2;
            }
            if (!owner.empty() && name.find("::") == std::string::npos) name = owner + "::" + name;
            return name;
        }
        return owner;
    }

    // The `static` and `thread_local` variables of a function body (or of the lambdas in an
    // initialiser) between `open` and `close`.
    void scan_function_statics(std::size_t open, std::size_t close, const std::string& function) {
        bool statement_start = true;
        for (std::size_t k = open + 1; k < close; ++k) {
            const std::string& x = t[k].text;
            if (statement_start && x == "[[") {
                k = matching(t, k);
                continue;
            }
            if (statement_start && (x == "static" || x == "thread_local")) {
                Statement st;
                std::size_t j = k;
                bool has_equals = false;
                for (; j < close && !is(t, j, ";"); ++j) {
                    if (is(t, j, "=")) has_equals = true;
                    if (is(t, j, "(") || is(t, j, "[") || is(t, j, "{")) {
                        std::size_t m = matching(t, j);
                        scan_function_statics(j, m, function);
                        if (is(t, j, "{") && !has_equals && t[j - 1].kind != Kind::identifier &&
                            !is(t, j - 1, ">") && !is(t, j - 1, "]")) {
                            break; // a local class or function body: no variable
                        }
                        for (std::size_t q = j; q <= m; ++q)
                            if (!is(t, j, "{") || q == j) st.at.push_back(q);
                        j = m;
                        continue;
                    }
                    st.at.push_back(j);
                }
                classify_declarators(st, Parens::initialise,
                                     function.empty() ? "" : function + "::",
                                     "static of a function", out.others, false);
                k = j;
                statement_start = true;
                continue;
            }
            statement_start = x == ";" || x == "{" || x == "}";
        }
    }

    // Sorts one declaration of a namespace or class: a variable is checked for constness; a
    // function, a type, an alias is not.
    void classify(const Statement& st, bool in_class, const std::string& owner) {
        if (st.at.empty()) return;
        for (std::size_t k : st.at) {
            const std::string& x = t[k].text;
            if (x == "typedef" || x == "using" || x == "static_assert" || x == "friend" ||
                x == "concept" || x == "operator" || x == "namespace")
                return;
        }
        Statement decl = st;
        if (st.class_body) {
            // "struct X { ... } variable;": what follows the body declares the variables.
            if (st.after_class_body >= st.at.size()) return;
            Statement rest;
            rest.at.push_back(st.at[0]); // the class key stands for the type
            rest.at.insert(rest.at.end(), st.at.begin() + static_cast<long>(st.after_class_body),
                           st.at.end());
            decl = rest;
        } else if (!st.at.empty()) {
            // "class X;", "enum class E : int;": declarations of types.
            const std::string& head = t[st.at[0]].text;
            if (head == "class" || head == "struct" || head == "union" || head == "enum") {
                bool plain = true;
                for (std::size_t k : st.at)
                    if (t[k].text == "=" || t[k].text == "(" || t[k].text == "{") plain = false;
                if (plain) return;
            }
        }
        bool is_static = false;
        for (std::size_t k : decl.at)
            if (t[k].text == "static" || t[k].text == "thread_local") is_static = true;
        if (in_class && !is_static) return; // a member of each object
        classify_declarators(
            decl, in_class ? Parens::declare : Parens::guess,
            owner.empty() ? "" : owner + "::", in_class ? "static data member" : "namespace scope",
            in_class ? out.others : out.namespace_scope, !in_class);
    }

    // What parentheses after a declared name hold: the arguments of an initialiser (in a
    // function, where no function is declared static), parameters (in a class), or either (at
    // namespace scope: arguments when they start as no parameter does).
    enum class Parens { initialise, declare, guess };

    // A declaration with several declarators ("int a = 1, b;") is read as one for each, the
    // declaration's specifiers in front of every one after the first.
    void classify_declarators(const Statement& st, Parens parens, const std::string& prefix,
                              const char* where, std::vector<Finding>& findings,
                              bool at_namespace) {
        std::vector<std::vector<std::size_t>> parts(1);
        int depth = 0, angles = 0;
        for (std::size_t k : st.at) {
            const std::string& x = t[k].text;
            if (x == "(" || x == "[" || x == "{") ++depth;
            if (x == ")" || x == "]" || x == "}") --depth;
            if (x == "<") ++angles;
            if (x == ">" && angles > 0) --angles;
            if (x == "," && depth == 0 && angles == 0) {
                parts.emplace_back();
                continue;
            }
            parts.back().push_back(k);
        }
        // The braces of collapsed bodies count no depth: only their "{" is in the statement.
        if (depth != 0 && parts.size() > 1) parts.resize(1), parts[0] = st.at;
        std::vector<std::size_t> specifiers;
        bool at_pointer = false;
        for (std::size_t k : parts[0]) {
            const std::string& x = t[k].text;
            at_pointer = x == "*" || x == "&" || x == "&&";
            if (at_pointer || x == "(" || x == "=" || x == "{" || x == "[") break;
            specifiers.push_back(k);
        }
        if (!at_pointer && !specifiers.empty() && t[specifiers.back()].kind == Kind::identifier)
            specifiers.pop_back(); // the first declarator's name
        for (std::size_t n = 0; n < parts.size(); ++n) {
            Statement one;
            if (n > 0) one.at = specifiers;
            one.at.insert(one.at.end(), parts[n].begin(), parts[n].end());
            classify_variable(one, parens, prefix, where, findings, at_namespace);
        }
    }

    // A declaration known not to be a type: a function declaration is left alone; a variable's
    // constness is checked, a mutable one recorded.
    void classify_variable(const Statement& st, Parens parens, const std::string& prefix,
                           const char* where, std::vector<Finding>& findings, bool at_namespace) {
        const std::vector<std::size_t>& a = st.at;
        if (a.empty()) return;
        // The declarator ends at the initialiser: "=", or "(" or "{" after the name.
        std::size_t eq = a.size();
        int depth = 0;
        for (std::size_t n = 0; n < a.size(); ++n) {
            const std::string& x = t[a[n]].text;
            if (x == "(" || x == "[") ++depth;
            if (x == ")" || x == "]") --depth;
            if (x == "=" && depth == 0) {
                eq = n;
                break;
            }
        }
        std::size_t paren = eq;
        for (std::size_t n = 0; n < eq; ++n)
            if (t[a[n]].text == "(") {
                paren = n;
                break;
            }
        std::size_t name_at = a.size();
        std::vector<std::size_t> type; // the tokens before the name
        if (paren < eq) {
            const std::size_t inside = paren + 1 < a.size() ? paren + 1 : paren;
            const std::string& next = t[a[inside]].text;
            if (next == "*" || next == "&" || next == "&&" ||
                (t[a[inside]].kind == Kind::identifier && inside + 1 < a.size() &&
                 t[a[inside + 1]].text == "::" && inside + 2 < a.size() &&
                 t[a[inside + 2]].text == "*")) {
                // A declarator in parentheses: a pointer to a function or to an array.
                std::size_t n = inside;
                while (n < a.size() && t[a[n]].text != ")") {
                    if (t[a[n]].kind == Kind::identifier && t[a[n]].text != "const" &&
                        t[a[n]].text != "volatile")
                        name_at = n;
                    ++n;
                }
                if (name_at == a.size()) return;
                // The constness is the pointer's, inside the parentheses.
                for (std::size_t m = 0; m < name_at; ++m)
                    if (m != paren) type.push_back(a[m]);
            } else {
                if (parens == Parens::declare) return; // a function
                if (parens == Parens::guess && !paren_initialises(a, paren)) return;
                if (paren == 0) return;
                name_at = paren - 1;
            }
        }
        if (name_at == a.size()) {
            // The last identifier before the initialiser (or the end), array bounds dropped.
            std::size_t stop = eq;
            int angles = 0;
            for (std::size_t n = 0; n < stop; ++n) {
                const std::string& x = t[a[n]].text;
                if (x == "<") ++angles;
                if (x == ">" && angles > 0) --angles;
                if (angles == 0 && (x == "{" || x == "[")) {
                    stop = n;
                    break;
                }
            }
            for (std::size_t n = stop; n-- > 0;)
                if (t[a[n]].kind == Kind::identifier) {
                    name_at = n;
                    break;
                }
            if (name_at == a.size()) return;
        }
        if (name_at == 0) return; // no type: an expression, not a declaration
        if (type.empty())
            for (std::size_t m = 0; m < name_at; ++m)
                type.push_back(a[m]);
        // A qualified name (Class::member) is a definition of a member declared elsewhere.
        std::string name = t[a[name_at]].text;
        while (!type.empty() && t[type.back()].text == "::" && type.size() >= 2) {
            name = t[type[type.size() - 2]].text + "::" + name;
            type.resize(type.size() - 2);
        }
        bool is_extern = false, is_constexpr = false, records = false;
        bool pointer_or_reference = false;
        for (std::size_t k : type) {
            const std::string& x = t[k].text;
            if (x == "extern") is_extern = true;
            if (x == "constexpr") is_constexpr = true;
            if (x == "StateRecord") records = true;
            if (x == "*" || x == "&" || x == "&&") pointer_or_reference = true;
        }
        const bool initialised = eq < a.size() || paren < eq ||
                                 std::any_of(a.begin() + static_cast<long>(name_at), a.end(),
                                             [&](std::size_t k) { return t[k].text == "{"; });
        if (is_extern && !initialised) return; // a declaration; the definition is elsewhere
        // A registration: a constant StateRecord object.
        if (records && !pointer_or_reference && at_namespace && is_constant(type))
            out.registers_record = true;
        // A constant pointer to storage made for it ("T* const slots = new T[n]") holds that
        // storage as state all the same, unless what it points to is constant too.
        const bool made = std::any_of(a.begin() + static_cast<long>(name_at), a.end(),
                                      [&](std::size_t k) { return t[k].text == "new"; });
        if (is_constexpr || (is_constant(type) && !(made && !points_to_constant(type)))) return;
        findings.push_back({t[a[name_at]].line, prefix + name, where});
    }

    // True when the parentheses at a[paren] hold an initialiser rather than parameters.
    bool paren_initialises(const std::vector<std::size_t>& a, std::size_t paren) const {
        if (paren == 0 || t[a[paren - 1]].kind != Kind::identifier) return false;
        if (paren + 1 >= a.size()) return false;
        const Token& first = t[a[paren + 1]];
        if (first.text == ")") return false; // "T f()": a function
        if (first.kind == Kind::literal || first.kind == Kind::number) return true;
        if (first.text == "{" || first.text == "-" || first.text == "!" || first.text == "&" ||
            first.text == "[" || first.text == "nullptr" || first.text == "true" ||
            first.text == "false" || first.text == "this")
            return true;
        return false;
    }

    // Whether a pointer type points to something constant: `const` before its last "*".
    bool points_to_constant(const std::vector<std::size_t>& type) const {
        std::size_t last_pointer = type.size();
        for (std::size_t n = 0; n < type.size(); ++n)
            if (t[type[n]].text == "*") last_pointer = n;
        for (std::size_t n = 0; n < last_pointer && last_pointer < type.size(); ++n)
            if (t[type[n]].text == "const") return true;
        return false;
    }

    // Whether the type tokens make the variable itself constant.
    bool is_constant(const std::vector<std::size_t>& type) const {
        std::size_t last_pointer = type.size(), reference = type.size();
        int depth = 0;
        for (std::size_t n = 0; n < type.size(); ++n) {
            const std::string& x = t[type[n]].text;
            if (x == "<" || x == "(") ++depth;
            if (x == ">" || x == ")") --depth;
            if (depth != 0) continue;
            if (x == "*") last_pointer = n;
            if ((x == "&" || x == "&&") && reference == type.size()) reference = n;
        }
        auto const_between = [&](std::size_t from, std::size_t to) {
            int d = 0;
            for (std::size_t n = from; n < to; ++n) {
                const std::string& x = t[type[n]].text;
                if (x == "<" || x == "(") ++d;
                if (x == ">" || x == ")") --d;
                if (d == 0 && x == "const") return true;
            }
            return false;
        };
        if (last_pointer < type.size()) return const_between(last_pointer + 1, type.size());
        if (reference < type.size()) return const_between(0, reference);
        return const_between(0, type.size());
    }
};

FileScan scan(const std::string& source) {
    const Tokens tokens = tokenize(source);
    FileScan result;
    Scanner scanner{tokens, result};
    scanner.scan_scope(0, tokens.size(), false, "");
    return result;
}

// ---- The tree and the allow list ----

struct Allowed {
    std::string path, name, reason;
    int line;
    bool used = false;
};

std::vector<Allowed> read_allow_list(const fs::path& file, bool& ok) {
    std::vector<Allowed> out;
    std::ifstream in(file);
    ok = static_cast<bool>(in);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] == '#') continue;
        std::istringstream words(line);
        Allowed a;
        a.line = number;
        words >> a.path >> a.name;
        std::getline(words, a.reason);
        a.reason.erase(0, a.reason.find_first_not_of(" \t"));
        if (a.name.empty() || a.reason.empty()) {
            std::printf("%s:%d: an entry is \"path name reason\"\n", file.string().c_str(), number);
            ok = false;
            continue;
        }
        out.push_back(a);
    }
    return out;
}

std::vector<fs::path> sources(const fs::path& root, const std::vector<std::string>& folders) {
    std::vector<fs::path> files;
    for (const std::string& folder : folders) {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder, ec)) {
            std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h"))
                files.push_back(fs::relative(entry.path(), root));
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every finding of a file, the one record of a registering file left out; `record` gets it.
std::vector<Finding> outside_records(const FileScan& scan, Finding* record) {
    std::vector<Finding> out = scan.others;
    if (scan.registers_record && scan.namespace_scope.size() == 1) {
        if (record != nullptr) *record = scan.namespace_scope[0];
    } else {
        out.insert(out.end(), scan.namespace_scope.begin(), scan.namespace_scope.end());
    }
    std::sort(out.begin(), out.end(),
              [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return out;
}

int list(const fs::path& root, const std::vector<std::string>& folders) {
    for (const fs::path& file : sources(root, folders)) {
        const FileScan s = scan(read_text(root / file));
        Finding record{0, "", ""};
        for (const Finding& f : outside_records(s, &record))
            std::printf("%s:%d: %s (%s)\n", file.string().c_str(), f.line, f.name.c_str(),
                        f.where.c_str());
        if (!record.name.empty())
            std::printf("%s:%d: %s (the file's record)\n", file.string().c_str(), record.line,
                        record.name.c_str());
    }
    return 0;
}

int check(const fs::path& root, const fs::path& allow_file,
          const std::vector<std::string>& folders) {
    bool ok = true;
    std::vector<Allowed> allowed = read_allow_list(allow_file, ok);
    if (!ok && allowed.empty()) {
        std::printf("cannot read the allow list %s\n", allow_file.string().c_str());
        return 1;
    }
    int problems = ok ? 0 : 1, records = 0, files_scanned = 0;
    for (const fs::path& file : sources(root, folders)) {
        ++files_scanned;
        const FileScan s = scan(read_text(root / file));
        Finding record{0, "", ""};
        for (const Finding& f : outside_records(s, &record)) {
            auto entry = std::find_if(allowed.begin(), allowed.end(), [&](const Allowed& a) {
                if (a.path != file.string()) return false;
                if (!a.name.empty() && a.name.back() == '*')
                    return f.name.compare(0, a.name.size() - 1, a.name, 0, a.name.size() - 1) == 0;
                return a.name == f.name;
            });
            if (entry != allowed.end()) {
                entry->used = true;
                continue;
            }
            std::printf("%s:%d: %s, a mutable variable (%s), outside the records: keep it in the "
                        "file's record (platform/state_registry.h) or put it, with the reason it "
                        "stays, on %s\n",
                        file.string().c_str(), f.line, f.name.c_str(), f.where.c_str(),
                        allow_file.filename().string().c_str());
            ++problems;
        }
        if (!record.name.empty()) ++records;
        if (s.registers_record && s.namespace_scope.size() > 1)
            std::printf("%s: registers a StateRecord and keeps %zu mutable variables at namespace "
                        "scope: one record a file\n",
                        file.string().c_str(), s.namespace_scope.size());
    }
    for (const Allowed& a : allowed) {
        if (a.used) continue;
        std::printf("%s:%d: %s in %s is not a mutable variable outside a record (any more): "
                    "take the line out\n",
                    allow_file.string().c_str(), a.line, a.name.c_str(), a.path.c_str());
        ++problems;
    }
    if (problems == 0)
        std::printf("%d files: %d records, %zu entries on the allow list, nothing new\n",
                    files_scanned, records, allowed.size());
    return problems == 0 ? 0 : 1;
}

int self_test() {
    struct Case {
        const char* source;
        const char* expected; // the names found, blank-separated; records marked "record:"
    } cases[] = {
        {"int a; int b = 1; const int c = 2; constexpr int d = 3; static int e;", "a b e"},
        {"namespace { int x = 0; std::vector<int> v; } namespace n::m { bool y; }", "x v y"},
        {"const char* p = \"x\"; const char* const q = \"y\"; char* const r = nullptr;", "p"},
        {"const char* table[] = {\"a\"}; const char* const fixed[] = {\"b\"};", "table"},
        {"constinit int ci = 0; constinit const int cc = 0; thread_local int tl;", "ci tl"},
        {"extern int declared; extern int defined = 1; extern const int k;", "defined"},
        {"int f(); int g(int a, char* b); void h() {} static int i(void) { return 0; }", ""},
        {"std::string s(\"x\"); Foo made(1, 2); Foo vexing(); Bar f(Baz q);", "s made"},
        {"void (*handler)(int) = nullptr; int (*const fixed)(int) = f;", "handler"},
        {"T& shared = *new T; const T& view = shared; U&& bad = U();", "shared bad"},
        {"int f() { static int calls = 0; static const int k = 1; int local = 2; return k; }",
         "f::calls"},
        {"void f() { auto g = [] { static std::string s; }; for (;;) { thread_local int t; } }",
         "f::s f::t"},
        {"struct S { int member; static int count; static const int k = 1; static inline "
         "int i = 0; static constexpr int c = 2; int f() { static int n; return n; } };",
         "S::count S::i S::f::n"},
        {"int S::count = 0; struct { int x; } anonymous; struct T { int y; }; class F;",
         "S::count anonymous"},
        {"template <class T> T tv = T(); template <class T> struct X { T x; }; using A = int;",
         "tv"},
        {"// int commented;\n/* int blocked; */ const char* s = R\"(int raw;)\";\n  #define M "
         "int macro;\n",
         "s"},
        {"#if X\nint in_if;\n#endif\nnamespace a { namespace { int deep; } }", "in_if deep"},
        {"struct P { P() : a{1}, b(2) { static int once; } int a, b; };", "P::P::once"},
        {"extern \"C\" { int c_linkage; } extern \"C\" int c_function(int);", "c_linkage"},
        {"namespace { struct R { int x = 0; }; R r; const StateRecord rec(\"r\", "
         "StateScope::platform, reset); }",
         "record:r"},
        {"namespace { int one; int two; const StateRecord rec(\"x\", s, f); }", "one two"},
        {"const StateRecord* head = nullptr;", "head"},
        {"volatile std::sig_atomic_t flag = 0; static_assert(sizeof(int) == 4, \"x\");", "flag"},
        {"std::map<int, std::string> m = {{1, \"a\"}}; std::pair<int, int> p{1, 2};", "m p"},
        {"std::vector<std::unique_ptr<char[]>> texts; char zero[] = \"0\";", "texts zero"},
        {"int a = 1, b = 2; const int c = 1, d = 2; char *x, *const y = 0;", "a b x"},
        {"void f() { static Foo made(bar); static std::string s(\"x\"), t; }", "f::made f::s f::t"},
        {"struct C { static Foo create(bar); static int n; int get() const { return 0; } };",
         "C::n"},
        {"auto lambda = [](int x) { return x; }; const auto fixed = [] {};", "lambda"},
        {"T* const slots = new T[4]; const T* const view = new T; char* const none = 0;", "slots"},
    };
    int failures = 0;
    for (const Case& c : cases) {
        const FileScan s = scan(c.source);
        Finding record{0, "", ""};
        std::string found;
        for (const Finding& f : outside_records(s, &record))
            found += (found.empty() ? "" : " ") + f.name;
        if (!record.name.empty()) found += (found.empty() ? "" : " ") + ("record:" + record.name);
        if (found != c.expected) {
            std::printf("self-test: found \"%s\", expected \"%s\", in: %s\n", found.c_str(),
                        c.expected, c.source);
            ++failures;
        }
    }
    std::printf("%s\n", failures == 0 ? "self-test passed" : "self-test FAILED");
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--self-test") == 0) return self_test();
    if (argc >= 3 && std::strcmp(argv[1], "--list") == 0)
        return list(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (argc < 4) {
        std::fprintf(stderr, "usage: mutable_state_scan ROOT ALLOW_LIST FOLDER...\n"
                             "       mutable_state_scan --list ROOT FOLDER...\n"
                             "       mutable_state_scan --self-test\n");
        return 2;
    }
    return check(argv[1], argv[2], std::vector<std::string>(argv + 3, argv + argc));
}
