/*
 * Runs Qt's file dialog for opening or saving, with the settings held in a component. Execute
 * turns the bar-separated filter into Qt name filters, splits the preset file name into a
 * directory and a name, and shows the dialog. Only an accepted dialog writes the chosen file and
 * filter back to the fields, so the next Execute starts from them. The open and save classes add
 * just their class information here.
 */
#include "TFileDialogs.h"

#include "ClassRegistry.h"
#include "QtBridge.h"
#include "TApplication.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace
{
std::vector<std::string> SplitBars(const std::string& text)
{
    // Empty parts are kept, since the caller pairs descriptions and patterns by position: "a||b"
    // gives "a", "" and "b". The result has at least one part, even for an empty text.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t bar = text.find('|', start);
        parts.push_back(
            text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            return parts;
        start = bar + 1;
    }
}

bool HasWildcard(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// "*.*" asks for every file; on Linux that pattern would leave out names without a dot.
QString LinuxPatterns(const QString& patterns)
{
    // Qt separates patterns by spaces, not semicolons: "*.txt; *.*" becomes "*.txt *".
    QStringList result;
    for (QString pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    {
        pattern = pattern.trimmed();
        result << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    return result.join(QLatin1Char(' '));
}
} // namespace

std::vector<std::string> FileDialogNameFilters(const std::string& filter)
{
    // "Text (*.txt)|*.txt;*.log" becomes "Text (*.txt *.log)". A last description without patterns
    // gets "*", and an empty description is replaced by its patterns.
    std::vector<std::string> result;
    if (filter.empty())
        return result;
    const std::vector<std::string> parts = SplitBars(filter);
    for (size_t i = 0; i < parts.size(); i += 2)
    {
        QString description = ToQString(parts[i]).trimmed();
        const QString patterns =
            LinuxPatterns(i + 1 < parts.size() ? ToQString(parts[i + 1]) : QStringLiteral("*"));
        // A description that shows its patterns already gets them in the Linux form.
        if (description.endsWith(QLatin1Char(')')))
        {
            // The last bracket is the one cut at, so "Data (old) (*.dat)" keeps "Data (old)".
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            if (open >= 0)
                description = description.left(open).trimmed();
        }
        if (description.isEmpty())
            description = patterns;
        result.push_back(
            FromQString(description + QStringLiteral(" (") + patterns + QLatin1Char(')')));
    }
    return result;
}

// The save flag decides the accept mode, object name, default title and overwrite question in
// Execute.
TSystemFileDialog::TSystemFileDialog(TComponent* AOwner, bool save)
    : TComponent(AOwner), FSave(save)
{
}

bool TSystemFileDialog::Execute()
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(FSave ? "qeSaveDialog" : "qeOpenDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(FSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Any typed name is handed back, also one that does not exist: the program reports that
    // itself, in its own language.
    dialog.setFileMode(QFileDialog::AnyFile);
    // An existing file is returned without a question, so asking before overwriting is up to the
    // caller.
    if (FSave)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!FTitle.empty())
        dialog.setWindowTitle(ToQString(FTitle));
    else
        dialog.setWindowTitle(FSave ? QStringLiteral("Save As") : QStringLiteral("Open"));
    if (!FOkName.empty())
        dialog.setLabelText(QFileDialog::Accept, ToQtMnemonic(FOkName));

    QStringList filters;
    for (const std::string& f : FileDialogNameFilters(FFilter))
        filters << ToQString(f);

    // "/home/data/a.txt" splits into directory "/home/data" and name "a.txt". With a closing slash
    // the whole text is the directory and the name is empty; "/home/data" without one is taken as
    // the name "data" in "/home".
    const QFileInfo preset(ToQString(FFileName));
    const QString name = FFileName.empty() ? QString() : preset.fileName();
    QString directory = FFileName.empty() || FFileName.back() == '/' || name.isEmpty()
                            ? ToQString(FFileName)
                            : preset.path();
    // An empty or missing directory falls back to the current one; the name is still offered
    // there.
    if (directory.isEmpty() || !QFileInfo(directory).isDir())
        directory = QDir::currentPath();
    dialog.setDirectory(directory);
    if (HasWildcard(name))
    {
        // A pattern in place of a name: the directory to start in, and the files to show
        // when no filter says otherwise.
        if (filters.isEmpty())
            filters << LinuxPatterns(name);
    }
    if (!filters.isEmpty())
    {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1. With three filters, 2 selects filters[1], while 0 or 4 falls
        // back to the first.
        const int index = FFilterIndex >= 1 && FFilterIndex <= filters.size() ? FFilterIndex : 1;
        dialog.selectNameFilter(filters[index - 1]);
    }
    // A pattern is not offered as a file name; it has only served as a filter above.
    if (!name.isEmpty() && !HasWildcard(name))
        dialog.selectFile(name);

    const int result = ExecModalDialog(dialog);
    // Cancelling leaves FileName and FilterIndex as they were.
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FFileName = FromQString(QDir::cleanPath(dialog.selectedFiles().first()));
    // The filter is found again by its text, so of two identical entries the first is reported.
    // When the list came from a pattern in FileName, Filter is empty and FilterIndex stays
    // unchanged.
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    if (chosen >= 0 && !FFilter.empty())
        FFilterIndex = static_cast<int>(chosen) + 1;
    return true;
}

const TClassInfo& TSystemFileDialog::ClassInfo()
{
    // Built once, on the first call. The open and save classes name this as their parent and list
    // no properties themselves.
    static const TClassInfo info =
        TClassInfo::Describe<TSystemFileDialog>("TSystemFileDialog", &ComponentClassInfo())
            .Property("FileName", &TSystemFileDialog::GetFileName, &TSystemFileDialog::SetFileName)
            .Property("Filter", &TSystemFileDialog::GetFilter, &TSystemFileDialog::SetFilter)
            .Property("FilterIndex", &TSystemFileDialog::GetFilterIndex,
                      &TSystemFileDialog::SetFilterIndex)
            .Property("Title", &TSystemFileDialog::GetTitle, &TSystemFileDialog::SetTitle)
            .Property("OkName", &TSystemFileDialog::GetOkName, &TSystemFileDialog::SetOkName);
    return info;
}

const TClassInfo& TSystemOpenDialog::ClassInfo()
{
    static const TClassInfo info = TClassInfo::Describe<TSystemOpenDialog>(
        "TSystemOpenDialog", &TSystemFileDialog::ClassInfo());
    return info;
}

const TClassInfo& TSystemSaveDialog::ClassInfo()
{
    static const TClassInfo info = TClassInfo::Describe<TSystemSaveDialog>(
        "TSystemSaveDialog", &TSystemFileDialog::ClassInfo());
    return info;
}
