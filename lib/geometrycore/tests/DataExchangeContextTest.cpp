// Emptying the folder of referenced kernel files before a write: only our files, only in a
// folder of the design that is not a link, never below it.

#include "geometrycore/CDataExchangeContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

class DataExchangeContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Root = fs::temp_directory_path() / ("qx_native_files_" + std::to_string(::getpid()));
        fs::remove_all(m_Root);
        fs::create_directories(m_Root / "project" / "NativeGeometryFiles" / "sub");
        fs::create_directories(m_Root / "elsewhere");
        Touch(m_Root / "project" / "NativeGeometryFiles" / "a.qxb");
        Touch(m_Root / "project" / "NativeGeometryFiles" / "notes.txt");
        Touch(m_Root / "project" / "NativeGeometryFiles" / "sub" / "b.qxb");
        Touch(m_Root / "elsewhere" / "c.qxb");
        fs::create_symlink(m_Root / "elsewhere" / "c.qxb",
                           m_Root / "project" / "NativeGeometryFiles" / "link.qxb");
    }
    void TearDown() override { fs::remove_all(m_Root); }
    static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

    fs::path m_Root;
};

} // namespace

TEST_F(DataExchangeContextTest, OnlyOurRegularFilesInTheDesignsFolderGo)
{
    CDataExchangeContext context((m_Root / "project").string(), AString(), 1);
    EXPECT_EQ(context.ClearNativeGeometryFiles(), 1);
    EXPECT_FALSE(fs::exists(m_Root / "project" / "NativeGeometryFiles" / "a.qxb"));
    EXPECT_TRUE(fs::exists(m_Root / "project" / "NativeGeometryFiles" / "notes.txt"));
    EXPECT_TRUE(fs::exists(m_Root / "project" / "NativeGeometryFiles" / "sub" / "b.qxb"));
    EXPECT_TRUE(fs::exists(m_Root / "elsewhere" / "c.qxb"));
    EXPECT_TRUE(fs::is_symlink(m_Root / "project" / "NativeGeometryFiles" / "link.qxb"));
}

TEST_F(DataExchangeContextTest, NothingGoesWithoutASoundFolder)
{
    // The folder itself a link to another place.
    fs::create_directories(m_Root / "linked");
    fs::create_directory_symlink(m_Root / "elsewhere", m_Root / "linked" / "NativeGeometryFiles");
    const CDataExchangeContext cases[] = {
        CDataExchangeContext(AString(), AString(), 1),
        CDataExchangeContext("relative/project", AString(), 1),
        CDataExchangeContext((m_Root / "linked").string(), AString(), 1),
        CDataExchangeContext((m_Root / "missing").string(), AString(), 1),
    };
    for (const CDataExchangeContext& context : cases)
    {
        EXPECT_EQ(context.ClearNativeGeometryFiles(), 0) << context.GetProjectFolder();
    }
    EXPECT_TRUE(fs::exists(m_Root / "elsewhere" / "c.qxb"));
}
