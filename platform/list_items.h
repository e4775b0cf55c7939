// The items of a list such as PATH, CDPATH, SCRIPTPATH, VOSKU_DRIVES or the code-page list: the
// texts between its separators, left to right.
#pragma once

#include <cstddef>
#include <string_view>

namespace vosku {

// "a;;b;" holds the items "a", "", "b" and a last empty one; an empty text holds one empty item
// and a null text none, so a list copied item by item, each followed by a separator unless it
// was_last(), comes out as it went in. A caller whose text holds double-byte characters passes
// its lead-byte test: a separator byte right after a lead byte is then part of that character.
class ListItems {
public:
    using LeadTest = bool (*)(int byte) noexcept;

    explicit ListItems(const char* text, char separator = ';', LeadTest lead = nullptr) noexcept
        : rest_(text), separator_(separator), lead_(lead) {}

    // The next item, empty ones included; false once every item has been given.
    bool next(std::string_view& item) noexcept {
        if (rest_ == nullptr) return false;
        const char* p = rest_;
        while (*p != '\0' && *p != separator_)
            p += lead_ != nullptr && lead_(*p) && p[1] != '\0' ? 2 : 1;
        item = std::string_view(rest_, static_cast<std::size_t>(p - rest_));
        last_ = *p == '\0';
        rest_ = last_ ? nullptr : p + 1;
        return true;
    }

    // The next item that is not empty.
    bool next_nonempty(std::string_view& item) noexcept {
        while (next(item))
            if (!item.empty()) return true;
        return false;
    }

    // True when the item given last ended the text: no separator followed it.
    bool was_last() const noexcept { return last_; }

private:
    const char* rest_; // the text after the last separator read; null once the last item is given
    char separator_;
    LeadTest lead_;
    bool last_ = false;
};

} // namespace vosku
