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
    ImportEditorText(Buffer, Length, nullptr);
}

void TMainForm::SetEditorText(TByteBlock Block)
{
    const char* buffer = Block.Data();
    const auto length = static_cast<std::uint32_t>(Block.Size());
    ImportEditorText(buffer, length, &Block);
}

void TMainForm::ImportEditorText(const char* Buffer, std::uint32_t Length, TByteBlock* Block)
{
    Loading = true;
    const TScopeExit loaded([this] { Loading = false; });

    CreateEditor();
    Editor->BeginUpdate();
    const TScopeExit updated([memo = Editor] { memo->EndUpdate(); });
    Editor->SetFormat(ImportExportFormat(LineEndStyle));
    // A block handed over becomes the control's own: the pieces below are then taken where
    // they lie, and the text is not held twice.
    if (Block)
        Editor->AdoptText(std::move(*Block));
    else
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

namespace
{
// What an export takes: the range of positions and its length in the exchange format.
struct TExportRange
{
    int Start = 0;
    int Count = 0;
    size_t Length = 0;
};

TExportRange ExportRangeOf(TMemo& editor, bool SelectionOnly)
{
    TExportRange range;
    if (SelectionOnly)
    {
        range.Start = editor.QuerySel(MLFQS_MINSEL);
        range.Count = editor.QuerySel(MLFQS_MAXSEL) - range.Start;
    }
    else
        range.Count = editor.QueryTextLength();
    // A length beyond what the control can hold means its positions have overflowed: what
    // it gives then is not the text.
    if (range.Start < 0 || range.Count < 0 || static_cast<size_t>(range.Count) > TMemo::TextLimit())
        throw Exception("The text is too long for the editing control");
    range.Length = editor.QueryFormatTextLength(range.Start, range.Count);
    return range;
}

// Takes the next bytes of an export, in pieces, from insertionPoint on into buffer: at most
// room bytes of the remaining ones. Answers how many; fewer than room only where the next
// character or line end would not fit.
size_t ExportPieces(TMemo& editor, int& insertionPoint, char* buffer, size_t room,
                    size_t remaining)
{
    const size_t wanted = std::min(room, remaining);
    size_t done = 0;
    while (done < wanted)
    {
        const size_t n = std::min(TransferPiece, wanted - done);
        const size_t copied = editor.Export(insertionPoint, buffer + done, n);
        // A character or a CR LF that does not fit the little room left waits for the next
        // buffer. Otherwise a control that gives nothing more would make this loop run for
        // ever, and a short text saved over the file would lose its end.
        if (copied == 0 && wanted < remaining && n < 4)
            break;
        if (copied == 0 || copied > n)
            throw Exception("The text could not be taken from the editing control");
        done += copied;
    }
    return done;
}

void CheckExportEnd(const TExportRange& range, int insertionPoint)
{
    // The bytes must be exactly the range the control reported, no fewer characters.
    if (insertionPoint != range.Start + range.Count)
        throw Exception("The text could not be taken from the editing control");
}
} // namespace

std::string TMainForm::GetEditorText(bool SelectionOnly)
{
    Editor->SetFormat(ImportExportFormat(LineEndStyle));
    const TExportRange range = ExportRangeOf(*Editor, SelectionOnly);
    std::string buffer(range.Length, '\0');
    int insertionPoint = range.Start;
    ExportPieces(*Editor, insertionPoint, buffer.data(), range.Length, range.Length);
    CheckExportEnd(range, insertionPoint);
    return buffer;
}

TEditorTextSource::TEditorTextSource(TMemo& Editor, std::int32_t Style)
    : FEditor(Editor), FFormat(ImportExportFormat(Style))
{
    FEditor.SetFormat(FFormat);
    const TExportRange range = ExportRangeOf(FEditor, false);
    FCount = range.Count;
    FSize = range.Length;
}

void TEditorTextSource::Restart()
{
    FInsertionPoint = 0;
    FDone = 0;
}

size_t TEditorTextSource::Next(char* Buffer, size_t Room)
{
    if (!FFailure.empty())
        return 0;
    try
    {
        FEditor.SetFormat(FFormat);
        const size_t copied = ExportPieces(FEditor, FInsertionPoint, Buffer, Room, FSize - FDone);
        FDone += copied;
        if (FDone == FSize)
            CheckExportEnd(TExportRange{0, FCount, FSize}, FInsertionPoint);
        return copied;
    }
    catch (const Exception& error)
    {
        FFailure = error.Message();
        return 0;
    }
}

void TMainForm::ReloadEditorText()
{
    const bool modified = IsModified();
    // The text itself moves from the old control to the fresh one, as an export and an
    // import in the same style would leave it, byte for byte, with nothing to undo: an
    // exported copy would hold a large text twice, or three times, meanwhile.
    {
        // Both controls tell of the move as of a change; neither is an edit.
        Loading = true;
        const TScopeExit loaded([this] { Loading = false; });
        TMemoText text;
        if (Editor)
            text = Editor->ReleaseText();
        CreateEditor();
        Editor->BeginUpdate();
        const TScopeExit updated([memo = Editor] { memo->EndUpdate(); });
        Editor->SetFormat(ImportExportFormat(LineEndStyle));
        TBusyPointer busy;
        Editor->TakeText(std::move(text));
    }
    SetModified(modified);
}
