/*
 * Checks the grammar of a text in one forward pass over its bytes, building and decoding nothing.
 * The first byte of a value decides how it is read, and objects and arrays recurse through value
 * and container until the outermost value ends. The rules share one read position and move it past
 * what they accept. A rule that fails may leave it in mid-token, so a failure is passed straight
 * up and ends the whole check.
 */
#include "channel/StrictJson.h"

namespace {

// Deeper than the lenient parser goes: what it took is never refused for its depth alone.
constexpr int maxDepth = 2048;

class StrictJsonReader final
{
public:
    explicit StrictJsonReader(QByteArrayView text)
        : at(text.data())
        , end(text.data() + text.size())
    { }

    bool document()
    {
        skipBlanks();
        if (!value(0))
            return false;
        skipBlanks();
        // Anything left over fails the text, such as the second value in "1 2".
        return at == end;
    }

private:
    bool atEnd() const { return at == end; }
    // The '\0' at the end starts no value and is no digit, so an empty or cut-off text fails in
    // number without an end check there.
    char peek() const { return atEnd() ? '\0' : *at; }

    bool take(char c)
    {
        if (atEnd() || *at != c)
            return false;
        ++at;
        return true;
    }

    bool takeWord(QByteArrayView word)
    {
        if (end - at < word.size() || QByteArrayView(at, word.size()) != word)
            return false;
        at += word.size();
        return true;
    }

    void skipBlanks()
    {
        while (!atEnd() && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r'))
            ++at;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    bool digits()
    {
        if (!isDigit(peek()))
            return false;
        while (isDigit(peek()))
            ++at;
        return true;
    }

    bool number()
    {
        take('-');
        // A leading zero stands alone: in "01" the 0 is taken and the 1 stays behind, which
        // document or container then refuses.
        if (!take('0') && !digits())
            return false;
        if (take('.') && !digits())
            return false;
        if (take('e') || take('E')) {
            if (!take('+'))
                take('-');
            if (!digits())
                return false;
        }
        return true;
    }

    bool string()
    {
        if (!take('"'))
            return false;
        while (!atEnd()) {
            // Unsigned, since a UTF-8 byte from 0x80 up would be negative where char is signed and
            // count as a control character.
            const auto c = static_cast<unsigned char>(*at++);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c != '\\')
                continue;
            if (atEnd())
                return false;
            switch (*at++) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                break;
            case 'u':
                for (int i = 0; i < 4; ++i) {
                    if (!isHexDigit(peek()))
                        return false;
                    ++at;
                }
                break;
            default:
                return false;
            }
        }
        return false;
    }

    // A container: its members or elements, each followed by a comma or the closing bracket.
    bool container(int depth, char close, bool isObject)
    {
        // The outermost container has depth 0, so 2048 nested ones pass and one more is refused,
        // which bounds the recursion.
        if (depth >= maxDepth)
            return false;
        skipBlanks();
        if (take(close))
            return true;
        for (;;) {
            if (isObject) {
                if (!string())
                    return false;
                skipBlanks();
                if (!take(':'))
                    return false;
                skipBlanks();
            }
            if (!value(depth + 1))
                return false;
            skipBlanks();
            if (take(close))
                return true;
            if (!take(','))
                return false;
            // After a comma another member or element must follow: in "[1,]" value meets the ']'
            // and fails in number.
            skipBlanks();
        }
    }

    bool value(int depth)
    {
        switch (peek()) {
        case '{':
            ++at;
            return container(depth, '}', true);
        case '[':
            ++at;
            return container(depth, ']', false);
        case '"':
            return string();
        case 't':
            return takeWord("true");
        case 'f':
            return takeWord("false");
        case 'n':
            return takeWord("null");
        default:
            return number();
        }
    }

    const char *at;
    const char *end;
};

} // namespace

bool isStrictJson(QByteArrayView text)
{
    return StrictJsonReader(text).document();
}
