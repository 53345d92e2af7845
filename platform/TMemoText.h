#pragma once
// Positions in the memo's text, for the memo's own sources only.
//
// Scintilla counts bytes. The memo counts characters, accessibility tools count UTF-16
// units. Both counts follow Scintilla's own line character index, so that a count taken
// from the index and a count walked over the bytes agree: a valid UTF-8 sequence is one
// character, every other byte is one character of its own (except the non-characters
// U+FFFE and U+FFFF and their like, which the index takes whole).

#include <Qsci/qsciscintillabase.h>

#include <cstddef>

enum class TTextUnit
{
    Character = QsciScintillaBase::SC_LINECHARACTERINDEX_UTF32,
    Utf16 = QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16
};

// The bytes of the character that starts at s; avail bytes may be read.
inline size_t CharacterBytes(const unsigned char* s, size_t avail)
{
    const unsigned char lead = s[0];
    if (lead < 0x80)
        return 1;
    const size_t width = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
    auto trail = [](unsigned char c) { return c >= 0x80 && c < 0xC0; };
    if (width == 1 || width > avail || !trail(s[1]))
        return 1;
    if (width == 2)
        return 2;
    if (width == 3)
    {
        if (!trail(s[2]))
            return 1;
        if (lead == 0xE0 && (s[1] & 0xE0) == 0x80)
            return 1; // overlong
        if (lead == 0xED && (s[1] & 0xE0) == 0xA0)
            return 1; // surrogate
        return 3;
    }
    if (!trail(s[2]) || !trail(s[3]))
        return 1;
    if ((s[1] & 0x0F) == 0x0F && s[2] == 0xBF && (s[3] == 0xBE || s[3] == 0xBF))
        return 4; // a non-character, taken whole
    if (lead == 0xF4 && s[1] > 0x8F)
        return 1; // beyond U+10FFFF
    if (lead == 0xF0 && (s[1] & 0xF0) == 0x80)
        return 1; // overlong
    return 4;
}

inline int UnitsOfCharacter(size_t bytes, TTextUnit unit)
{
    return unit == TTextUnit::Utf16 && bytes == 4 ? 2 : 1;
}

// Units in the n bytes at s.
inline long CountUnits(const unsigned char* s, size_t n, TTextUnit unit)
{
    long units = 0;
    size_t i = 0;
    while (i < n)
    {
        if (s[i] < 0x80)
        {
            ++i;
            ++units;
            continue;
        }
        const size_t bytes = CharacterBytes(s + i, n - i);
        i += bytes;
        units += UnitsOfCharacter(bytes, unit);
    }
    return units;
}

// Converts between byte positions and unit positions of one Scintilla document. The line
// index of the unit must be allocated. The last conversion is kept, so that a run of
// queries near one place (the cursor, consecutive export pieces) walks little; any change
// of the text must call Invalidate.
class TPositionMap
{
public:
    TPositionMap(const QsciScintillaBase* edit, TTextUnit unit) : FEdit(edit), FUnit(unit) {}

    void Invalidate() { FCacheValid = false; }
    long Length() const { return Send(QsciScintillaBase::SCI_GETLENGTH); }
    long TotalUnits() const
    {
        return Send(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE,
                    Send(QsciScintillaBase::SCI_GETLINECOUNT), static_cast<long>(FUnit));
    }
    // Every character is one byte: positions need no conversion.
    bool SingleBytes() const { return FUnit == TTextUnit::Character && TotalUnits() == Length(); }

    // The byte position of a unit position (clamped to the text); a position inside a
    // character gives that character's end.
    long ByteFromUnit(long position)
    {
        const long total = TotalUnits();
        const long length = Length();
        if (position <= 0)
            return 0;
        if (position >= total)
            return length;
        if (FUnit == TTextUnit::Character && total == length)
            return position;
        const long line =
            Send(QsciScintillaBase::SCI_LINEFROMINDEXPOSITION, position, static_cast<long>(FUnit));
        long baseUnit =
            Send(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, line, static_cast<long>(FUnit));
        long baseByte = Send(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        if (FCacheValid && FCacheLine == line && FCacheUnit <= position && FCacheUnit > baseUnit)
        {
            baseUnit = FCacheUnit;
            baseByte = FCacheByte;
        }
        const long lineEnd = Send(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1);
        const auto* bytes = Range(baseByte, lineEnd - baseByte);
        long unitPos = baseUnit;
        long i = 0;
        const long n = lineEnd - baseByte;
        while (unitPos < position && i < n)
        {
            const size_t w = bytes[i] < 0x80 ? 1 : CharacterBytes(bytes + i, n - i);
            i += static_cast<long>(w);
            unitPos += UnitsOfCharacter(w, FUnit);
        }
        Remember(line, unitPos, baseByte + i);
        return baseByte + i;
    }

    // The unit position of a byte position (clamped to the text); a byte inside a character
    // counts that character.
    long UnitFromByte(long position)
    {
        const long length = Length();
        if (position <= 0)
            return 0;
        if (position >= length)
            return TotalUnits();
        if (FUnit == TTextUnit::Character && TotalUnits() == length)
            return position;
        const long line = Send(QsciScintillaBase::SCI_LINEFROMPOSITION, position);
        long baseUnit =
            Send(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, line, static_cast<long>(FUnit));
        long baseByte = Send(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        if (FCacheValid && FCacheLine == line && FCacheByte <= position && FCacheByte > baseByte)
        {
            baseUnit = FCacheUnit;
            baseByte = FCacheByte;
        }
        const long units = baseUnit + CountUnits(Range(baseByte, position - baseByte),
                                                 static_cast<size_t>(position - baseByte), FUnit);
        Remember(line, units, position);
        return units;
    }

    // Records a known pair, for example the end of an exported piece.
    void Remember(long line, long unitPosition, long bytePosition)
    {
        FCacheValid = true;
        FCacheLine = line;
        FCacheUnit = unitPosition;
        FCacheByte = bytePosition;
    }
    void Remember(long unitPosition, long bytePosition)
    {
        Remember(Send(QsciScintillaBase::SCI_LINEFROMPOSITION, bytePosition), unitPosition,
                 bytePosition);
    }

    // n bytes from position, contiguous (Scintilla may move its gap for it).
    const unsigned char* Range(long position, long n) const
    {
        if (n <= 0)
            return reinterpret_cast<const unsigned char*>("");
        return static_cast<const unsigned char*>(reinterpret_cast<void*>(FEdit->SendScintilla(
            QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), n)));
    }

private:
    long Send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const
    {
        return FEdit->SendScintilla(message, wParam, lParam);
    }
    long Send(unsigned int message, long wParam, long lParam) const
    {
        return FEdit->SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
    }

    const QsciScintillaBase* FEdit;
    TTextUnit FUnit;
    bool FCacheValid = false;
    long FCacheLine = 0;
    long FCacheUnit = 0;
    long FCacheByte = 0;
};
