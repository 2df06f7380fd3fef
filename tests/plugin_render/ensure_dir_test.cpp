// Creating the preset folder and its missing parents.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "EnsureDir.h"

namespace ostrel {
namespace {

// Each test works below its own temporary folder, under a fixed umask that is put back afterwards
// because it applies to the whole process.
class EnsureDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/ostrel-ensure-dir-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // With this mask a folder requested as 0777 ends up 0755, so the mode test does not depend
        // on the environment of the run.
        previousMask = umask(022);
    }
    void TearDown() override
    {
        umask(previousMask);
        std::system(("rm -rf '" + root + "'").c_str());
    }

    static bool isFolder(const std::string& path, mode_t* mode = nullptr)
    {
        struct stat info {};
        if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
        // Drops the file type bits and keeps the permission, set-id and sticky bits.
        if (mode)
            *mode = info.st_mode & 07777;
        return true;
    }

    std::string root;
    mode_t previousMask = 0;
};

TEST_F(EnsureDirTest, CreatesTheFolderAndEveryMissingParentWithMode0755)
{
    // The space, semicolon and quotes must end up literally in the folder names.
    const std::string folder = root + "/Library/Application Support/Ostrel CRT; \"x\"/Presets";
    EXPECT_TRUE(ensureDir(folder));
    for (const std::string& level :
         {root + "/Library", root + "/Library/Application Support", folder}) {
        mode_t mode = 0;
        ASSERT_TRUE(isFolder(level, &mode)) << level;
        EXPECT_EQ(mode, 0755u) << level;
    }
}

TEST_F(EnsureDirTest, AThreeComponentAbsolutePathAndATwoComponentRelativeOne)
{
    // Absolute: every level below the temporary folder, the leading "/"
    // never on its own.
    EXPECT_TRUE(ensureDir(root + "/one/two/three"));
    for (const std::string& level : {root + "/one", root + "/one/two", root + "/one/two/three"})
        EXPECT_TRUE(isFolder(level)) << level;

    // Relative: from the working folder.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(root.c_str()), 0);
    // The result is kept and checked only once the working folder is restored; TearDown deletes
    // root, which must not still be the current folder.
    const bool made = ensureDir("first/second");
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_TRUE(made);
    EXPECT_TRUE(isFolder(root + "/first"));
    EXPECT_TRUE(isFolder(root + "/first/second"));
}

TEST_F(EnsureDirTest, ExistingFoldersRepeatedAndTrailingSlashesAreFine)
{
    EXPECT_TRUE(ensureDir(root));
    // Runs of slashes count as one, so this creates a and a/b with no empty component.
    EXPECT_TRUE(ensureDir(root + "//a///b/"));
    EXPECT_TRUE(isFolder(root + "/a/b"));
    EXPECT_TRUE(ensureDir(root + "/a/b"));
    EXPECT_TRUE(ensureDir("/"));
}

TEST_F(EnsureDirTest, NothingIsCreatedForAnEmptyPathOrThroughAFile)
{
    EXPECT_FALSE(ensureDir(""));
    std::ofstream(root + "/file") << "x";
    EXPECT_FALSE(ensureDir(root + "/file"));
    EXPECT_FALSE(ensureDir(root + "/file/below"));
    // The explicit length of 10 keeps the embedded null and the text after it. Passed on as a C
    // string the path would end at "/cut", so the last check makes sure that the shortened folder
    // was not created.
    EXPECT_FALSE(ensureDir(root + std::string("/cut\0short", 10)));
    EXPECT_FALSE(isFolder(root + "/cut"));
}

}  // namespace
}  // namespace ostrel
