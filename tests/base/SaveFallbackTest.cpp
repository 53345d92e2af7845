// Every way a save takes, on every kind of file system: where new files cannot be made
// without a name, or be given a second name, each still saves the whole text and leaves
// nothing of its own behind. The same tests also run with stand-ins for such file systems
// preloaded (tests/base/CMakeLists.txt).

#include "RunInChild.h"
#include "TDocumentFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::set<std::string> NamesIn(const std::string& directory)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename());
    return names;
}

enum class TSavePath
{
    // The name was free: the file is made by the open and replaced by the save.
    NewFile,
    // A file of the user's own: a new file renamed over it.
    Rename,
    // A file with a second name: rewritten in place, its copy beside it.
    InPlaceHardLinks,
    // Root's file that the user may write, in a directory the user may write: a new file
    // could not keep its owner, so it is rewritten in place, its copy beside it.
    InPlaceOtherOwner
};

struct TSaveCase
{
    const char* Name;
    TSavePath Path;
};

constexpr TSaveCase SaveCases[] = {
    {"a new file", TSavePath::NewFile},
    {"a rename over the file", TSavePath::Rename},
    {"in place, a second link", TSavePath::InPlaceHardLinks},
    {"in place, another owner", TSavePath::InPlaceOtherOwner},
};

// A document in a directory everyone may write, under one everyone may pass, and a cache
// directory for copies that do not fit beside it.
class TScene
{
  public:
    explicit TScene(TSavePath path)
        : FPath(path), Folder(FDirectory.File("open")), Name(Folder + "/doc.txt"),
          Second(Folder + "/second.txt"), Cache(FDirectory.File("cache"))
    {
        chmod(FDirectory.Path().c_str(), 0755);
        for (const std::string& directory : {Folder, Cache})
        {
            mkdir(directory.c_str(), 0777);
            chmod(directory.c_str(), 0777);
        }
    }

    // False when this file system cannot hold the scene (no hard links) or the user cannot
    // hand the save to another (not root).
    bool Possible() const
    {
        if (FPath == TSavePath::InPlaceHardLinks)
            return HardLinksWork(Folder);
        if (FPath == TSavePath::InPlaceOtherOwner)
            return geteuid() == 0;
        return true;
    }

    void Prepare(const std::string& old) const
    {
        if (FPath == TSavePath::NewFile)
            return;
        WriteFileBytes(Name, old);
        chmod(Name.c_str(), 0666);
        if (FPath == TSavePath::InPlaceHardLinks)
            link(Name.c_str(), Second.c_str());
    }

    // The names the folder holds after a save, whether it went through or not.
    std::set<std::string> Files(bool fileThere) const
    {
        std::set<std::string> names;
        if (fileThere)
            names.insert("doc.txt");
        if (FPath == TSavePath::InPlaceHardLinks)
            names.insert("second.txt");
        return names;
    }

    // No copy is left where copies go when the file's own directory takes none.
    bool CacheEmpty() const
    {
        return !std::filesystem::exists(Cache + "/qe") || NamesIn(Cache + "/qe").empty();
    }

    // Runs body in a child process, as the user the scene is for.
    int InChild(const std::function<int()>& body) const
    {
        return RunInChild(FPath == TSavePath::InPlaceOtherOwner ? TChildUser::Unprivileged
                                                                : TChildUser::Same,
                          [&]
                          {
                              alarm(60);
                              setenv("XDG_CACHE_HOME", Cache.c_str(), 1);
                              unsetenv("XDG_RUNTIME_DIR");
                              return body();
                          });
    }

  private:
    TSavePath FPath;
    TTemporaryDirectory FDirectory;

  public:
    const std::string Folder;
    const std::string Name;
    const std::string Second;
    const std::string Cache;
};

// 0, or what went wrong: 2 the open failed, 3 the save failed.
int Save(const std::string& name, const std::string& text)
{
    TDocumentWriter writer;
    if (writer.Open(name).Failed())
        return 2;
    const TFileError error = writer.Replace(text);
    writer.Close();
    return error.Failed() ? 3 : 0;
}

// What the folder of a copy held once the copy had its name.
std::string Watched;
std::set<std::string> SeenOnceTheCopyWasNamed;

void LookWhenTheCopyIsNamed(TSaveStep step)
{
    if (step == TSaveStep::CopyNamed)
        SeenOnceTheCopyWasNamed = NamesIn(Watched);
}
} // namespace

TEST(TDocumentWriter, EveryPathSavesTheWholeTextAndLeavesNothingElse)
{
    const std::string old = "the old text, longer than the new one\n";
    const std::string text = std::string(3 << 20, 'n') + "\n";
    for (const TSaveCase& c : SaveCases)
    {
        TScene scene(c.Path);
        if (!scene.Possible())
            continue;
        scene.Prepare(old);
        const struct stat before = [&]
        {
            struct stat info = {};
            stat(scene.Name.c_str(), &info);
            return info;
        }();

        const bool inPlace =
            c.Path == TSavePath::InPlaceHardLinks || c.Path == TSavePath::InPlaceOtherOwner;
        const int code = scene.InChild(
            [&]
            {
                Watched = scene.Folder;
                SeenOnceTheCopyWasNamed.clear();
                SetSaveStepObserver(LookWhenTheCopyIsNamed);
                if (const int saved = Save(scene.Name, text))
                    return saved;
                // The copy that guards an in-place write was beside the file, under its
                // name, and nothing else was.
                std::set<std::string> expected;
                if (inPlace)
                {
                    expected = scene.Files(true);
                    expected.insert("doc.txt.qe-new-copy");
                }
                return SeenOnceTheCopyWasNamed == expected ? 0 : 4;
            });

        EXPECT_EQ(code, 0) << c.Name << ": 3 the save failed; 4 not the one copy beside it";
        EXPECT_EQ(ReadFileBytes(scene.Name), text) << c.Name;
        EXPECT_EQ(NamesIn(scene.Folder), scene.Files(true)) << c.Name;
        EXPECT_TRUE(scene.CacheEmpty()) << c.Name;
        struct stat after = {};
        ASSERT_EQ(stat(scene.Name.c_str(), &after), 0) << c.Name;
        if (inPlace)
        {
            EXPECT_EQ(after.st_ino, before.st_ino) << c.Name << ": the same file, rewritten";
            EXPECT_EQ(after.st_uid, before.st_uid) << c.Name;
        }
        if (c.Path == TSavePath::InPlaceHardLinks)
        {
            EXPECT_EQ(ReadFileBytes(scene.Second), text) << c.Name;
        }
        if (c.Path == TSavePath::Rename)
        {
            EXPECT_EQ(after.st_mode & 07777, 0666u) << c.Name;
        }
    }
}

TEST(TDocumentWriter, AFailedSaveLeavesTheOldFileAndNothingOfItsOwn)
{
    // A file-size limit stops every write of the new text, as a full disk would.
    const std::string old = "the old text\n";
    const std::string text(64 << 10, 'n');
    for (const TSaveCase& c : SaveCases)
    {
        TScene scene(c.Path);
        if (!scene.Possible())
            continue;
        scene.Prepare(old);
        const int code = scene.InChild(
            [&]
            {
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = 4096;
                setrlimit(RLIMIT_FSIZE, &limit);
                return Save(scene.Name, text);
            });

        EXPECT_EQ(code, 3) << c.Name << ": 0 reported saved";
        const bool existed = c.Path != TSavePath::NewFile;
        if (existed)
        {
            EXPECT_EQ(ReadFileBytes(scene.Name), old) << c.Name;
        }
        EXPECT_EQ(NamesIn(scene.Folder), scene.Files(existed)) << c.Name;
        EXPECT_TRUE(scene.CacheEmpty()) << c.Name;
    }
}

TEST(TDocumentWriter, TheCopyOfAnInPlaceWriteNeverTakesTheNameOfAnEarlierOne)
{
    // Copies an earlier save left behind may be the only whole text the user has.
    for (const TSavePath path : {TSavePath::InPlaceHardLinks, TSavePath::InPlaceOtherOwner})
    {
        TScene scene(path);
        if (!scene.Possible())
            continue;
        scene.Prepare("old");
        const std::string earlier = scene.Folder + "/doc.txt.qe-new-copy";
        WriteFileBytes(earlier, "the earlier copy");
        WriteFileBytes(earlier + "-2", "the copy before that");

        const int code = scene.InChild(
            [&]
            {
                Watched = scene.Folder;
                SeenOnceTheCopyWasNamed.clear();
                SetSaveStepObserver(LookWhenTheCopyIsNamed);
                if (const int saved = Save(scene.Name, "new"))
                    return saved;
                return SeenOnceTheCopyWasNamed.count("doc.txt.qe-new-copy-3") == 1 ? 0 : 4;
            });

        EXPECT_EQ(code, 0) << int(path) << ": 3 the save failed; 4 the copy was not the third";
        EXPECT_EQ(ReadFileBytes(scene.Name), "new");
        EXPECT_EQ(ReadFileBytes(earlier), "the earlier copy");
        EXPECT_EQ(ReadFileBytes(earlier + "-2"), "the copy before that");
        std::set<std::string> expected = scene.Files(true);
        expected.insert({"doc.txt.qe-new-copy", "doc.txt.qe-new-copy-2"});
        EXPECT_EQ(NamesIn(scene.Folder), expected) << "the new copy is gone again";
        EXPECT_TRUE(scene.CacheEmpty());
    }
}
