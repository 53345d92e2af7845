// Feeds arbitrary bytes through the document's road into and out of the real editing
// control (offscreen), in both line-end styles: in LF style every byte comes back as it went
// in; in CR LF style too, except that a line end written as LF alone comes back as CR LF.
// The bytes go in as a caller's buffer and as a block handed over (as a load does), and come
// out again after the text has moved into a fresh control (as a word-wrap switch does).

#include "CustomMemo.h"
#include "EditorStartup.h"
#include "MainFormUnit.h"
#include "Runtime.h"
#include "TApplication.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
// The bytes as the control gives them back in CR LF style.
std::string WithCrLf(const std::string& bytes)
{
    std::string result;
    result.reserve(bytes.size() + bytes.size() / 8);
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            result += '\r';
        result += bytes[i];
    }
    return result;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // No user's settings, language or files: a home of its own.
    static std::string home =
        (std::filesystem::temp_directory_path() / "qe-fuzz-home-XXXXXX").string();
    if (!mkdtemp(home.data()))
        std::abort();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    for (const char* name : {"USER_INI", "LANG", "OSDIR", "ULSPATH"})
        unsetenv(name);
    // The runtime sees no parameters: the command line must not open anything.
    static char name[] = "DocumentTransferFuzzer";
    static char* arguments[] = {name, nullptr};
    int count = 1;
    (void)argc;
    (void)argv;
    RuntimeStartup(count, arguments);
    RegisterEditorForms();
    InitializeEditorUnits();
    static TApplication* application = new TApplication();
    // The program's objects go before the toolkit's, as at the program's own end.
    std::atexit(
        []
        {
            delete application;
            RuntimeShutdown();
            std::error_code ignored;
            std::filesystem::remove_all(home, ignored);
        });
    application->CreateMainForm();
    application->CreateForms();
    return MainForm ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const std::int32_t style : {LineEndCRLF, LineEndLF})
        for (const bool handedOver : {false, true})
        {
            MainForm->LineEndStyle = style;
            if (handedOver)
            {
                TByteBlock block(bytes.size());
                if (!bytes.empty())
                    std::memcpy(block.Data(), bytes.data(), bytes.size());
                block.SetSize(bytes.size());
                MainForm->SetEditorText(std::move(block));
            }
            else
                MainForm->SetEditorText(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            Check(MainForm->Editor->QueryTextLength() >= 0, "the length is a position");
            const std::string expected = style == LineEndLF ? bytes : WithCrLf(bytes);
            Check(MainForm->GetEditorText(false) == expected, "the text comes back as it went in");
            if (handedOver)
            {
                MainForm->ReloadEditorText();
                Check(MainForm->GetEditorText(false) == expected,
                      "the text moves into a fresh control unchanged");
            }
        }
    MainForm->DetectLineEnd(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return 0;
}
