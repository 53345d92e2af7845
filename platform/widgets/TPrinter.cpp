/*
 * Collects a print job as positioned pieces of text and sends it to a QPrinter at the end.
 * BeginDoc selects the device and opens page 1, the canvas adds items to the last page through
 * TPrinterImpl::Record, NewPage appends a page, and EndDoc replays them all with a painter, while
 * Abort throws them away. The canvas measures with the same device and font settings that are used
 * for drawing. The current printer is not held as an index but worked out by IndexIn from a
 * freshly read list.
 */
#include "TPrinter.h"

#include "Exception.h"
#include "QtBridge.h"
#include "TApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace
{
// Continuation bytes of UTF-8 have the bit pattern 10xxxxxx.
bool IsTrail(unsigned char c)
{
    return c >= 0x80 && c < 0xC0;
}

// The character as it goes onto the page.
void AppendPrintable(QString& out, const char* p, std::size_t length)
{
    const auto lead = static_cast<unsigned char>(*p);
    if (length == 1)
    {
        if (lead < 0x20 || lead == 0x7F)
            out += QLatin1Char(' ');
        else if (lead < 0x80)
            out += QLatin1Char(static_cast<char>(lead));
        else
            out += QChar(QChar::ReplacementCharacter);
        return;
    }
    const QString character = QString::fromUtf8(p, static_cast<qsizetype>(length));
    // The C1 controls, like the others, advance like a blank.
    if (character.size() == 1 && character[0].unicode() >= 0x80 && character[0].unicode() < 0xA0)
        out += QLatin1Char(' ');
    else
        out += character;
}

QString PrintableText(const char* bytes, std::size_t length)
{
    QString out;
    // Enough for the whole result: a byte yields at most one UTF-16 unit, and a four-byte sequence
    // yields two.
    out.reserve(static_cast<qsizetype>(length));
    const char* p = bytes;
    const char* end = bytes + length;
    while (p < end)
    {
        // At least 1 while p is before end, so the loop moves on even through malformed bytes.
        const std::size_t n = PrintCharacterLength(p, end);
        AppendPrintable(out, p, n);
        p += n;
    }
    return out;
}

int Rounded(qreal value)
{
    return static_cast<int>(std::lround(value));
}

TPrinter* ThePrinter = nullptr;

// Runs as a Qt post routine when the application object is destroyed. The pointer is cleared so
// that it does not refer to the deleted printer.
void DestroyPrinter()
{
    delete ThePrinter;
    ThePrinter = nullptr;
}

} // namespace

// For the bytes E2 82 AC the result is 3. If end comes after E2 82, the sequence is cut short and
// the result is 1, and 82 then counts as a character of its own, so the page shows two replacement
// marks.
std::size_t PrintCharacterLength(const char* p, const char* end)
{
    if (p >= end)
        return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    const auto avail = static_cast<std::size_t>(end - p);
    const unsigned char lead = s[0];
    // Below 0xC2 are ASCII, the continuation bytes and two leads that could only start overlong
    // forms; above 0xF4 nothing is valid.
    if (lead < 0xC2 || lead > 0xF4)
        return 1;
    const std::size_t width = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (width > avail)
        return 1;
    for (std::size_t i = 1; i < width; ++i)
        if (!IsTrail(s[i]))
            return 1;
    if (lead == 0xE0 && s[1] < 0xA0)
        return 1; // overlong
    if (lead == 0xED && s[1] >= 0xA0)
        return 1; // a surrogate half
    if (lead == 0xF0 && s[1] < 0x90)
        return 1; // overlong
    if (lead == 0xF4 && s[1] >= 0x90)
        return 1; // beyond U+10FFFF
    return width;
}

// One piece of text as EndDoc will draw it. The position is the baseline's left end in the
// device's downward coordinates, and the font is fixed at recording, so a later SetFont does not
// change it.
struct TPrintItem
{
    QPointF Position;
    QString Text;
    QFont Font;
};

struct TPrinterImpl
{
    QPrinter Device{QPrinter::HighResolution};
    // One list per page, with the current page last. Holds at least one page while Printing is
    // true, which Record relies on when it calls back().
    std::vector<std::vector<TPrintItem>> Pages;
    // The same state as TPrinter's FPrinting, kept here because the canvas sees only this struct;
    // the two must change together.
    bool Printing = false;
    // The printer's name (or the file's) for messages.
    std::string Target;

    // The font as the device measures and draws it: the glyphs' own advances, no kerning,
    // so that a line's characters stand where their widths say.
    static QFont DeviceFont(const PFont& font)
    {
        QFont result = font ? ToQFont(*font) : QApplication::font();
        result.setKerning(false);
        return result;
    }

    // With a page 3000 units high, y = 0 becomes 2999. The height is read at recording, which
    // works because printer and paper settings cannot be changed through TPrinter during a job.
    int ToDeviceY(int y) const { return Device.height() - 1 - y; }

    void Record(const PFont& font, int x, int y, QString text)
    {
        if (!Printing)
            throw Exception("The printer is not printing");
        Pages.back().push_back(
            TPrintItem{QPointF(x, ToDeviceY(y)), std::move(text), DeviceFont(font)});
    }
};

// TPrinterCanvas

void TPrinterCanvas::SetFont(const PFont& font)
{
    FFont = font;
}

void TPrinterCanvas::TextOut(int x, int y, const std::string& text)
{
    // Raises outside a job, before the pen has moved.
    FPrinter->Record(FFont, x, y, ToQString(text));
    FPenPos = TPoint{x + TextWidth(text), y};
}

int TPrinterCanvas::TextWidth(const std::string& text) const
{
    // Passing the device makes the metrics use the printer's resolution instead of the screen's.
    const QFontMetricsF metrics(TPrinterImpl::DeviceFont(FFont), &FPrinter->Device);
    return Rounded(metrics.horizontalAdvance(ToQString(text)));
}

int TPrinterCanvas::TextHeight(const std::string&) const
{
    const QFontMetricsF metrics(TPrinterImpl::DeviceFont(FFont), &FPrinter->Device);
    return Rounded(metrics.height());
}

int TPrinterCanvas::GetVerticalResolution() const
{
    // From dots per inch to dots per metre: an inch is 254 tenths of a millimetre and a metre is
    // 10000. 600 dpi gives 23622.
    return Rounded(FPrinter->Device.resolution() * 10000.0 / 254.0);
}

// The caller provides room for count entries. When no job runs they are left untouched; otherwise
// values outside 0..255 get width 0, and bytes from 0x80 up get the width of the replacement mark.
bool TPrinterCanvas::QueryWidthTable(int first, int count, int* widths)
{
    if (!FPrinter->Printing)
    {
        FLastError = PrinterErrorNotPrinting;
        return false;
    }
    FLastError = PrinterErrorNone;
    const QFontMetricsF metrics(TPrinterImpl::DeviceFont(FFont), &FPrinter->Device);
    for (int i = 0; i < count; ++i)
    {
        const int value = first + i;
        if (value < 0 || value > 255)
        {
            widths[i] = 0;
            continue;
        }
        const char byte = static_cast<char>(value);
        QString character;
        AppendPrintable(character, &byte, 1);
        widths[i] = Rounded(metrics.horizontalAdvance(character));
    }
    return true;
}

// Converts through PrintableText as CharStringAt does, so a control character is measured as the
// blank that gets printed. Works without a job too.
int TPrinterCanvas::CharacterWidth(std::string_view character) const
{
    const QFontMetricsF metrics(TPrinterImpl::DeviceFont(FFont), &FPrinter->Device);
    return Rounded(metrics.horizontalAdvance(PrintableText(character.data(), character.size())));
}

void TPrinterCanvas::CharStringAt(int x, int y, const char* bytes, std::size_t length)
{
    QString text = PrintableText(bytes, length);
    const QFontMetricsF metrics(TPrinterImpl::DeviceFont(FFont), &FPrinter->Device);
    // Measured before the text is moved into Record, and rounded once for the whole line. Adding
    // up widths from CharacterWidth, which rounds each one, can therefore differ: three advances
    // of 10.4 give 31 here but 30 as a sum.
    const int width = Rounded(metrics.horizontalAdvance(text));
    FPrinter->Record(FFont, x, y, std::move(text));
    FPenPos = TPoint{x + width, y};
}

// TPrinter

TPrinter::TPrinter()
    : FImpl(std::make_unique<TPrinterImpl>()), FCanvas(new TPrinterCanvas(FImpl.get()))
{
    // Makes the page size and origin refer to the whole sheet instead of the printable area.
    FImpl->Device.setFullPage(true);
}

// Defined here because the header only declares TPrinterImpl, and unique_ptr needs the complete
// type to delete it.
TPrinter::~TPrinter() = default;

TPrinter* Printer()
{
    if (!ThePrinter)
    {
        ThePrinter = new TPrinter();
        // The toolkit's print support must still be there when the object goes.
        qAddPostRoutine(DestroyPrinter);
    }
    return ThePrinter;
}

std::vector<std::string> TPrinter::Printers()
{
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        names.push_back(FromQString(name));
    // The file entry has to stay last: IsFileEntry and IndexIn recognise it by that place.
    if (!FOutputFileName.empty())
        names.push_back(FileEntryName());
    return names;
}

std::string TPrinter::FileEntryName() const
{
    return "PDF file: " + FOutputFileName;
}

// The list must come from Printers() under the present output file name, since the entry is known
// by its position and not by its text.
bool TPrinter::IsFileEntry(const std::vector<std::string>& names, int index) const
{
    return !FOutputFileName.empty() && index == static_cast<int>(names.size()) - 1;
}

// Takes the names "A", "B" and a file entry as two queues: a chosen file gives 2, a chosen "B"
// gives 1. If "B" has gone, the default queue is used, and failing that 0. The choice itself is
// not changed, so "B" is current again once it returns. With no queues, 0 is the file entry.
int TPrinter::IndexIn(const std::vector<std::string>& names) const
{
    const int queues = static_cast<int>(names.size()) - (FOutputFileName.empty() ? 0 : 1);
    if (FChosen)
    {
        if (FChosenFile && !FOutputFileName.empty())
            return static_cast<int>(names.size()) - 1;
        if (!FChosenFile)
            for (int i = 0; i < queues; ++i)
                if (names[i] == FChosenName)
                    return i;
    }
    const std::string defaultName = FromQString(QPrinterInfo::defaultPrinterName());
    for (int i = 0; i < queues; ++i)
        if (names[i] == defaultName)
            return i;
    return names.empty() ? -1 : 0;
}

int TPrinter::GetPrinterIndex()
{
    return IndexIn(Printers());
}

void TPrinter::SetPrinterIndex(int value)
{
    if (FPrinting)
        throw Exception("The printer cannot be changed while it prints");
    if (value == -1)
    {
        FChosen = false;
        return;
    }
    const std::vector<std::string> names = Printers();
    if (value < 0 || value >= static_cast<int>(names.size()))
        throw EListError("Printer index out of range");
    FChosen = true;
    FChosenFile = IsFileEntry(names, value);
    // Kept by name because the list is read anew each time and a queue's index may shift.
    FChosenName = names[value];
}

std::string TPrinter::GetPrinterName()
{
    // The index and the name come from one reading of the list, so they belong together.
    const std::vector<std::string> names = Printers();
    const int index = IndexIn(names);
    return index < 0 ? std::string() : names[index];
}

void TPrinter::SetOutputFileName(const std::string& value)
{
    if (FPrinting)
        throw Exception("The printer cannot be changed while it prints");
    FOutputFileName = value;
    if (!value.empty())
    {
        FChosen = true;
        FChosenFile = true;
    }
    else if (FChosenFile)
        FChosen = false;
}

void TPrinter::SelectDevice()
{
    const std::vector<std::string> names = Printers();
    const int index = IndexIn(names);
    if (index < 0)
        throw Exception("No printer is installed");
    QPrinter& device = FImpl->Device;
    if (IsFileEntry(names, index))
    {
        device.setOutputFormat(QPrinter::PdfFormat);
        device.setOutputFileName(ToQString(FOutputFileName));
    }
    else
    {
        const QString name = ToQString(names[index]);
        // The queue may have disappeared since the list was read.
        if (QPrinterInfo::printerInfo(name).isNull())
            throw Exception("The printer " + names[index] + " is not available");
        if (device.outputFormat() != QPrinter::NativeFormat)
        {
            // Leaving PDF output: while a file name is set, the output would go to that file
            // instead of the queue.
            device.setOutputFileName(QString());
            device.setOutputFormat(QPrinter::NativeFormat);
        }
        if (device.printerName() != name)
            device.setPrinterName(name);
        if (!device.isValid())
            throw Exception("The printer " + names[index] + " is not available");
    }
    device.setFullPage(true);
}

void TPrinter::BeginDoc()
{
    if (FPrinting)
        throw Exception("The printer is printing already");
    // Raises when no printer can be used, before any job state has changed.
    SelectDevice();
    FImpl->Target = GetPrinterName();
    FImpl->Device.setDocName(ToQString(FTitle));
    FImpl->Device.setCreator(QStringLiteral("qe"));
    // Starts with one empty page, so that text can be recorded at once.
    FImpl->Pages.assign(1, {});
    FImpl->Printing = true;
    FPrinting = true;
    FAborted = false;
    FPageNumber = 1;
}

void TPrinter::NewPage()
{
    if (!FPrinting)
        throw Exception("The printer is not printing");
    FImpl->Pages.emplace_back();
    ++FPageNumber;
}

void TPrinter::EndDoc()
{
    if (!FPrinting)
        throw Exception("The printer is not printing");
    std::vector<std::vector<TPrintItem>> pages;
    // The job is over before anything can fail: the pages move to a local and both flags are
    // cleared, so after an exception BeginDoc can start a new job.
    pages.swap(FImpl->Pages);
    FImpl->Printing = false;
    FPrinting = false;

    const std::string& target = FImpl->Target;
    QPrinter& device = FImpl->Device;
    QPainter painter;
    if (!painter.begin(&device))
        throw Exception("The document could not be printed on " + target);
    painter.setPen(Qt::black);
    for (std::size_t i = 0; i < pages.size(); ++i)
    {
        // begin() has already opened the first page, so three pages take two calls of newPage().
        if (i > 0 && !device.newPage())
        {
            painter.end();
            throw Exception("The document could not be printed on " + target);
        }
        for (const TPrintItem& item : pages[i])
        {
            painter.setFont(item.Font);
            painter.drawText(item.Position, item.Text);
        }
    }
    // Ending the painter completes the output, so a failure may show only here.
    if (!painter.end() || device.printerState() == QPrinter::Error)
        throw Exception("The document could not be printed on " + target);
}

// Nothing has reached the device yet, so dropping the recorded pages is enough. Outside a job
// FAborted keeps its value; BeginDoc resets it.
void TPrinter::Abort()
{
    FImpl->Pages.clear();
    FImpl->Printing = false;
    if (FPrinting)
        FAborted = true;
    FPrinting = false;
}

int TPrinter::GetPageWidth() const
{
    return FImpl->Device.width();
}

int TPrinter::GetPageHeight() const
{
    return FImpl->Device.height();
}

void TPrinter::ShowJobProperties()
{
    if (FPrinting)
        throw Exception("The printer's settings cannot be changed while it prints");
    // The dialog works on the device itself, so the current printer must be selected first;
    // BeginDoc later uses the same device with these settings.
    SelectDevice();
    QPageSetupDialog dialog(&FImpl->Device, QApplication::activeWindow());
    ExecModalDialog(dialog);
}
