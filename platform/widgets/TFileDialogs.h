#pragma once
// The system's file-open and file-save dialogs.
//
// Filter: "description|pattern|description|pattern..." with patterns separated by ";";
// FilterIndex counts the pairs from 1. FileName before Execute: a file to propose, or a
// directory and a pattern ("/home/user/*.*") to start in that directory; after a
// confirmed Execute: the chosen file's full name.

#include "TComponent.h"

#include <string>
#include <vector>

class TSystemFileDialog : public TComponent
{
public:
    static const class TClassInfo& ClassInfo();

    const std::string& GetFileName() const { return FFileName; }
    void SetFileName(const std::string& value) { FFileName = value; }
    const std::string& GetFilter() const { return FFilter; }
    void SetFilter(const std::string& value) { FFilter = value; }
    int GetFilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int value) { FFilterIndex = value; }
    const std::string& GetTitle() const { return FTitle; }
    void SetTitle(const std::string& value) { FTitle = value; }
    // The text of the confirming button ("~" marks its mnemonic); empty: the dialog's own.
    const std::string& GetOkName() const { return FOkName; }
    void SetOkName(const std::string& value) { FOkName = value; }

    // Shows the dialog modal; true when the user confirmed a file.
    bool Execute();

protected:
    TSystemFileDialog(TComponent* AOwner, bool save);

private:
    bool FSave;
    std::string FFileName;
    std::string FFilter;
    int FFilterIndex = 1;
    std::string FTitle;
    std::string FOkName;
};

class TSystemOpenDialog : public TSystemFileDialog
{
public:
    explicit TSystemOpenDialog(TComponent* AOwner) : TSystemFileDialog(AOwner, false) {}
    static const class TClassInfo& ClassInfo();
};

// It does not ask before replacing a file: the program asks itself.
class TSystemSaveDialog : public TSystemFileDialog
{
public:
    explicit TSystemSaveDialog(TComponent* AOwner) : TSystemFileDialog(AOwner, true) {}
    static const class TClassInfo& ClassInfo();
};

// For the platform's own use, and for tests: the dialog's filter list for a Filter text
// (each as "description (patterns)"), with "*.*" meaning every file.
std::vector<std::string> FileDialogNameFilters(const std::string& filter);
