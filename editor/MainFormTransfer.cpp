// Text into and out of the editing control, in pieces, in the document's line-end style.

#include "MainFormUnit.h"

#include "CustomMemo.h"
#include "ScopeExit.h"
#include "TScreen.h"

#include <algorithm>

namespace
{
// One step of an import or export.
constexpr size_t TransferPiece = 65280;
// At most this many leading bytes decide the line-end style.
constexpr std::uint32_t DetectionWindow = 65536;

// The length of the UTF-8 sequence that starts at p (before end), or 1 when the bytes there
// are not one: a multi-byte character goes into one piece whole.
size_t CharacterLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char lead = *p;
    size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length == 1 || static_cast<size_t>(end - p) < length)
        return 1;
    for (size_t i = 1; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 1;
    return length;
}

// Where the piece that starts at p ends: TransferPiece bytes on, or a little further so that
// the piece does not split a CR LF pair or a character. This is where stepping over the
// characters one by one from p would first reach the limit; finding it from the limit
// backwards spares reading every byte.
const unsigned char* PieceEnd(const unsigned char* p, const unsigned char* end)
{
    if (static_cast<size_t>(end - p) <= TransferPiece)
        return end;
    const unsigned char* limit = p + TransferPiece;
    // A CR just before the limit takes its LF along.
    if (limit[-1] == '\r' && *limit == '\n')
        return limit + 1;
    // A character that starts before the limit and reaches past it goes in whole. A lead
    // byte is never inside another valid sequence, so the one found here is where a step
    // would start.
    for (const unsigned char* k = limit - 1; k >= p && k > limit - 4; --k)
    {
        if ((*k & 0xC0) != 0x80)
        {
            if (*k >= 0x80)
            {
                const unsigned char* next = k + CharacterLength(k, end);
                if (next > limit)
                    return next;
            }
            break;
        }
    }
    return limit;
}

} // namespace

TMemoFormat ImportExportFormat(std::int32_t Style)
{
    return Style == LineEndCRLF ? TMemoFormat::CFText : TMemoFormat::NoTrans;
}

void TMainForm::DetectLineEnd(const char* Buffer, std::uint32_t Size)
{
    const std::uint32_t n = std::min(Size, DetectionWindow);
    LineEndStyle = LineEndCRLF;
    for (std::uint32_t i = 1; i < n; ++i)
        if (Buffer[i] == '\n')
        {
            LineEndStyle = Buffer[i - 1] == '\r' ? LineEndCRLF : LineEndLF;
            return;
        }
}

void TMainForm::SetEditorText(const char* Buffer, std::uint32_t Length)
{
    Loading = true;
    const TScopeExit loaded([this] { Loading = false; });

    CreateEditor();
    Editor->BeginUpdate();
    const TScopeExit updated([memo = Editor] { memo->EndUpdate(); });
    Editor->SetFormat(ImportExportFormat(LineEndStyle));
    Editor->ReserveText(Length);
    TBusyPointer busy;

    const auto* p = reinterpret_cast<const unsigned char*>(Buffer);
    const unsigned char* end = p + Length;
    int insertionPoint = 0;
    while (p < end)
    {
        const unsigned char* q = PieceEnd(p, end);
        const size_t size = static_cast<size_t>(q - p);
        // A short import would later be saved over the file as if it were the whole text.
        if (Editor->Import(reinterpret_cast<const char*>(p), size, insertionPoint) != size)
            throw Exception("The text could not be put into the editing control");
        p = q;
    }
}

std::string TMainForm::GetEditorText(bool SelectionOnly)
{
    Editor->SetFormat(ImportExportFormat(LineEndStyle));
    int start = 0;
    int count = 0;
    if (SelectionOnly)
    {
        start = Editor->QuerySel(MLFQS_MINSEL);
        count = Editor->QuerySel(MLFQS_MAXSEL) - start;
    }
    else
        count = Editor->QueryTextLength();
    // A length beyond what the control can hold means its positions have overflowed: what
    // it gives then is not the text.
    if (start < 0 || count < 0 || static_cast<size_t>(count) > TMemo::TextLimit())
        throw Exception("The text is too long for the editing control");
    const size_t length = Editor->QueryFormatTextLength(start, count);
    std::string buffer(length, '\0');
    size_t done = 0;
    int insertionPoint = start;
    while (done < length)
    {
        const size_t n = std::min(TransferPiece, length - done);
        const size_t copied = Editor->Export(insertionPoint, buffer.data() + done, n);
        // A control that gives nothing more would make this loop run for ever, and a short
        // text saved over the file would lose its end.
        if (copied == 0 || copied > n)
            throw Exception("The text could not be taken from the editing control");
        done += copied;
    }
    // The bytes must be exactly the range the control reported, no fewer characters.
    if (insertionPoint != start + count)
        throw Exception("The text could not be taken from the editing control");
    return buffer;
}

void TMainForm::ReloadEditorText()
{
    const bool modified = IsModified();
    const std::string text = Editor ? GetEditorText(false) : std::string();
    SetEditorText(text.data(), static_cast<std::uint32_t>(text.size()));
    SetModified(modified);
}
