#pragma once
// The editor as the program starts it: every unit initialised, the designed forms created
// in their order and the main window shown, once for the whole test executable. Each test
// starts from an empty, untitled, unmodified, writable document with the built-in settings
// and leaves the window as it found it.

#include "MainFormUnit.h"

#include <gtest/gtest.h>

#include <string>

class MainFormFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TMainForm& Window() { return *MainForm; }
    // The text of a status bar panel (0 message, 1 insert mode, 2 cursor, 3 document).
    std::string Panel(int index) const;
    // The whole text as the document saves it.
    std::string Text() { return MainForm->GetEditorText(false); }
    // Replaces the document with these bytes, as a load does (line-end style detected).
    void PutText(const std::string& bytes);
    // Types the characters into the editing control, one key each.
    void Type(const std::string& keys);
};
