#pragma once
// The platform's help: a small window of its own that shows a help file. The file is an
// HTML document whose panels are anchors named by their context number (<a name="6">).

#include "TObject.h"

#include <memory>
#include <string>

class QTextBrowser;

class THelpWindow : public TObject
{
public:
    ~THelpWindow() override;

    // The file can be opened and read (a regular file).
    static bool CanRead(const std::string& file);
    // A help window for the file, not shown yet; nullptr when the file cannot be read.
    static THelpWindow* Open(const std::string& file);

    // Shows the start of the help.
    void Contents();
    // Shows the panel of the context; the start when the file has no such panel.
    void ShowContext(int context);
    bool HasContext(int context) const;

    // For the platform's own use.
    QTextBrowser* Browser() const { return FBrowser.get(); }

private:
    THelpWindow(const std::string& file, const std::string& html);
    void Present();

    std::unique_ptr<QTextBrowser> FBrowser;
};
