#pragma once
// Pages with a row of tabs above them: the tab set and the notebook are inner parts of the
// control; Pages holds the page captions, and each page holds controls and a hint.

#include "TControl.h"

#include <memory>

class TNoteBook;
class TPage;
class TStrings;
class TTabSet;
struct TTabbedNotebookImpl;

class TTabbedNotebook : public TControl
{
public:
    explicit TTabbedNotebook(TComponent* AOwner);
    ~TTabbedNotebook() override;
    static const class TClassInfo& ClassInfo();

    // One entry per page: its caption, shown on its tab.
    TStrings& Pages();
    int PageCount() const;
    TPage* Page(int index) const;
    int GetPageIndex() const;
    void SetPageIndex(int value);

    int GetTabHeight() const { return FTabHeight; }
    void SetTabHeight(int value);

    TTabSet* TabSet() const { return FTabSet; }
    TNoteBook* NoteBook() const { return FNoteBook; }

private:
    friend struct TTabbedNotebookImpl;
    std::unique_ptr<TTabbedNotebookImpl> FBookImpl;
    TTabSet* FTabSet = nullptr;
    TNoteBook* FNoteBook = nullptr;
    int FTabHeight = 20;
};
