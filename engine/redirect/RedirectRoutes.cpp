// The new blog's address patterns: Typecho's routing table as its permalink settings leave it
// in `options`, read without PHP. Only the shape the table has is understood: an object (or
// array) of routes, each with a "url" text.
#include "engine/redirect/RedirectRoutes.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace larchway {

namespace {

/// A read value: a text, or a list of named values (an object or an array).
struct Value
{
    // Tells which of the two fields below counts: true means `items` holds the entries, false
    // means `text` holds the value and `items` stays empty.
    bool isList = false;
    std::string text;
    // Kept in stored order and not made unique, so a name may occur twice; ReadRoutingTable lets
    // the later one win.
    std::vector<std::pair<std::string, Value>> items;
};

// Appends one code point as one to four UTF-8 bytes: the first byte's high bits give the length
// and each later byte carries six bits. 0x4E2D, for instance, takes the third branch and becomes
// E4 B8 AD.
void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

/// JSON as PHP's json_encode writes it.
class JsonReader
{
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    // Succeeds only if one value fills the whole text, apart from white space around it, so a
    // table followed by other bytes is refused and not half read.
    bool ReadDocument(Value& value)
    {
        if (!ReadValue(value, 0))
            return false;
        SkipSpace();
        return pos_ == text_.size();
    }

private:
    // Bounds the recursion of ReadValue, so deeply nested input fails instead of using up the
    // stack. The outermost value has depth 0.
    static constexpr int kDepthLimit = 32;

    void SkipSpace()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }

    // Skips white space, then consumes `c` only if it comes next. A false result leaves the other
    // character in place, which lets ReadValue try the closing bracket first and the comma after
    // it.
    bool Take(char c)
    {
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool ReadHex4(std::uint32_t& code)
    {
        // Checked once for all four digits, so the loop can index the text without a test of its
        // own.
        if (pos_ + 4 > text_.size())
            return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_++];
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Appends the decoded string to `out`, which callers pass in empty. Bytes other than a
    // backslash or the closing quote are copied as they are, so UTF-8 text passes through
    // unchanged. Reaching the end of the text before the closing quote is a failure.
    bool ReadString(std::string& out)
    {
        if (!Take('"'))
            return false;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size())
                return false;
            const char escape = text_[pos_++];
            switch (escape) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                std::uint32_t code = 0;
                if (!ReadHex4(code))
                    return false;
                // JSON writes characters above 0xFFFF as two escapes, a high and a low half, which
                // must be joined before encoding. D83D followed by DE00 gives 0x10000 + (0x3D <<
                // 10) + 0x200 = 0x1F600.
                if (code >= 0xD800 && code < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
                    pos_ += 2;
                    std::uint32_t low = 0;
                    if (!ReadHex4(low) || low < 0xDC00 || low >= 0xE000)
                        return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(out, code);
                break;
            }
            default: // '"', '\\', '/'
                out += escape;
            }
        }
        return false;
    }

    // The first character decides the form: a quote starts a string, a brace or bracket a list
    // read by recursion, and anything else a bare word. On failure `value` may be partly filled,
    // so it must be used only after a true result.
    bool ReadValue(Value& value, int depth)
    {
        if (depth > kDepthLimit)
            return false;
        SkipSpace();
        if (pos_ >= text_.size())
            return false;
        const char c = text_[pos_];
        if (c == '"')
            return ReadString(value.text);
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++pos_;
            value.isList = true;
            // An empty list has to be caught here, because each pass of the loop below demands an
            // item.
            if (Take(close))
                return true;
            for (std::size_t index = 0;; ++index) {
                std::pair<std::string, Value> item;
                if (c == '{') {
                    if (!ReadString(item.first) || !Take(':'))
                        return false;
                } else {
                    // Array elements get their position as name, "0", "1" and so on, which is how
                    // PHP keys a plain list. Both readers thus hand over the same shape.
                    item.first = std::to_string(index);
                }
                if (!ReadValue(item.second, depth + 1))
                    return false;
                value.items.push_back(std::move(item));
                if (Take(close))
                    return true;
                if (!Take(','))
                    return false;
            }
        }
        // A number, true, false or null: kept as its text.
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '}' &&
               text_[pos_] != ']' && text_[pos_] != ' ' && text_[pos_] != '\n')
            ++pos_;
        value.text = std::string(text_.substr(start, pos_ - start));
        // An empty word is an error. This is what rejects "[1,]": after the comma the scan stops
        // at once on the bracket.
        return pos_ > start;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

/// PHP's serialize(): a:N:{key value ...}, s:LEN:"bytes";, i:N;, b:N;, d:N;, N;.
class PhpReader
{
public:
    explicit PhpReader(std::string_view text) : text_(text) {}

    bool ReadDocument(Value& value) { return ReadValue(value, 0) && pos_ == text_.size(); }

private:
    static constexpr int kDepthLimit = 32;

    // Unlike the JSON reader's Take, this one skips no white space, since every byte counts in the
    // serialized form.
    bool Take(char c)
    {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Takes at most 12 digits. A longer run leaves a digit where the caller expects ':', so the
    // value is refused.
    bool ReadNumber(std::size_t& number)
    {
        const std::size_t start = pos_;
        number = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9' && pos_ - start < 12)
            number = number * 10 + static_cast<std::size_t>(text_[pos_++] - '0');
        return pos_ > start;
    }

    bool ReadValue(Value& value, int depth)
    {
        // The shortest value, "N;", has two bytes, so with fewer left nothing can be read. The
        // check also covers the read of the type letter below.
        if (depth > kDepthLimit || pos_ + 1 >= text_.size())
            return false;
        const char type = text_[pos_];
        if (type == 'N')
            return Take('N') && Take(';');
        pos_ += 1;
        if (!Take(':'))
            return false;
        if (type == 's') {
            std::size_t length = 0;
            if (!ReadNumber(length) || !Take(':') || !Take('"') || pos_ + length > text_.size())
                return false;
            // The length counts bytes and the text is not escaped, so it is cut out by length and
            // not by searching for a quote: s:3:"a"b"; yields a"b.
            value.text = std::string(text_.substr(pos_, length));
            pos_ += length;
            return Take('"') && Take(';');
        }
        if (type == 'i' || type == 'b' || type == 'd') {
            const std::size_t end = text_.find(';', pos_);
            if (end == std::string_view::npos)
                return false;
            value.text = std::string(text_.substr(pos_, end - pos_));
            pos_ = end + 1;
            return true;
        }
        if (type != 'a')
            return false;
        std::size_t count = 0;
        if (!ReadNumber(count) || !Take(':') || !Take('{'))
            return false;
        value.isList = true;
        // The count comes from the text and is not used to reserve memory. Each pass must consume
        // a key and a value, so a count that is too large fails when the input runs out.
        for (std::size_t i = 0; i < count; ++i) {
            Value key;
            std::pair<std::string, Value> item;
            if (!ReadValue(key, depth + 1) || key.isList || !ReadValue(item.second, depth + 1))
                return false;
            item.first = std::move(key.text);
            value.items.push_back(std::move(item));
        }
        // An array ends with '}' alone; no ';' follows it as it does after the other types.
        return Take('}');
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

// The patterns used where the target's own table gives none. GeneralAddressesOf looks names up
// here with at(), which throws on a missing one, so every route it asks for must stay in this
// list.
RoutePatterns DefaultRoutePatterns()
{
    return {
        {"index_page", "/page/[page:digital]/"},
        {"post", "/archives/[cid:digital]/"},
        {"page", "/[slug].html"},
        {"category", "/category/[slug]/"},
        {"category_page", "/category/[slug]/[page:digital]/"},
        {"tag", "/tag/[slug]/"},
        {"tag_page", "/tag/[slug]/[page:digital]/"},
        {"author", "/author/[uid:digital]/"},
        {"author_page", "/author/[uid:digital]/[page:digital]/"},
        {"search", "/search/[keywords]/"},
        {"search_page", "/search/[keywords]/[page:digital]/"},
        {"archive_month", "/[year:digital:4]/[month:digital:2]/"},
        {"archive_day", "/[year:digital:4]/[month:digital:2]/[day:digital:2]/"},
        {"archive_month_page", "/[year:digital:4]/[month:digital:2]/page/[page:digital]/"},
        {"archive_day_page",
         "/[year:digital:4]/[month:digital:2]/[day:digital:2]/page/[page:digital]/"},
        {"feed", "/feed[feed:string:0]"},
    };
}

// Overlays the stored routes on `patterns`: a route with a "url" text replaces the entry of that
// name, and entries the table lacks keep the caller's value. On false `patterns` is unchanged.
bool ReadRoutingTable(std::string_view stored, RoutePatterns& patterns)
{
    // As Typecho tells the two forms apart.
    const bool serialized = stored.substr(0, 2) == "a:";
    Value table;
    const bool read =
        serialized ? PhpReader(stored).ReadDocument(table) : JsonReader(stored).ReadDocument(table);
    if (!read || !table.isList)
        return false;
    RoutePatterns found;
    for (const auto& [name, route] : table.items) {
        // Entry "0" is the router's own parsed copy of the table.
        if (name == "0" || !route.isList)
            continue;
        for (const auto& [field, value] : route.items) {
            if (field == "url" && !value.isList)
                found[name] = value.text;
        }
    }
    for (auto& [name, url] : found)
        patterns[name] = std::move(url);
    return true;
}

// Fills a pattern and joins it to the prefix. "/archives/[cid:digital]/" with cid "12" and prefix
// "/blog/" gives "/blog/archives/12/". Values go in as they are, with no encoding here, and a name
// without a value is written as "{cid}".
std::string RouteAddress(std::string_view pattern, const std::map<std::string, std::string>& values,
                         std::string_view prefix)
{
    std::string path;
    for (std::size_t i = 0; i < pattern.size();) {
        // A '[' with no ']' after it is treated like an ordinary character and copied.
        const std::size_t close = pattern[i] == '[' ? pattern.find(']', i) : std::string_view::npos;
        if (close == std::string_view::npos) {
            path += pattern[i++];
            continue;
        }
        const std::string_view inside = pattern.substr(i + 1, close - i - 1);
        // Only the part before the first ':' is the name, so "year:digital:4" looks up "year";
        // without a colon the whole text is the name.
        const std::string name(inside.substr(0, inside.find(':')));
        const auto value = values.find(name);
        path += value != values.end() ? value->second : "{" + name + "}";
        i = close + 1;
    }
    // Common::url: the prefix without its trailing '/', one '/', the path without its
    // leading ones, and each "//" of it made one '/'.
    std::string address(prefix);
    // Prefixes "" and "/" therefore give the same result, an address that starts with a single
    // '/'.
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    address += '/';
    const std::size_t start = path.find_first_not_of('/');
    const std::string_view rest =
        start == std::string::npos ? std::string_view() : std::string_view(path).substr(start);
    // Slashes are merged in pairs from left to right, so two become one but three become two.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        address += rest[i];
        if (rest[i] == '/' && i + 1 < rest.size() && rest[i + 1] == '/')
            ++i;
    }
    return address;
}

// Builds the addresses that stand for many pages at once, such as "/{year}/{month}/" from the
// default month pattern and an empty `index`. A route absent from `patterns` falls back to its
// default.
GeneralAddresses GeneralAddressesOf(const RoutePatterns& patterns, const std::string& index)
{
    const RoutePatterns defaults = DefaultRoutePatterns();
    const auto address = [&](const std::string& name,
                             const std::map<std::string, std::string>& values) {
        const auto found = patterns.find(name);
        return RouteAddress(found != patterns.end() ? found->second : defaults.at(name), values,
                            index);
    };
    // Each value is its own name in braces, so the variable parts survive RouteAddress as markers.
    const std::map<std::string, std::string> placeholders = {
        {"year", "{year}"}, {"month", "{month}"},       {"day", "{day}"},
        {"page", "{page}"}, {"keywords", "{keywords}"},
    };
    GeneralAddresses general;
    general.indexPage = address("index_page", placeholders);
    general.month = address("archive_month", placeholders);
    general.day = address("archive_day", placeholders);
    general.monthPage = address("archive_month_page", placeholders);
    general.dayPage = address("archive_day_page", placeholders);
    general.search = address("search", placeholders);
    general.searchPage = address("search_page", placeholders);
    // The feed route's parameter is the rest of the path, here just "/", so the default pattern
    // yields "/feed/" after the prefix.
    general.feed = address("feed", {{"feed", "/"}});
    return general;
}

} // namespace larchway
