// ctest-label: sanitize
#include "basekit/MRefCount.h"

#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

struct Tracked : MRefCount
{
    explicit Tracked(int* deleted) : m_Deleted(deleted) {}
    ~Tracked() override { ++*m_Deleted; }
    int* m_Deleted;
};

TEST(MRefCountTest, LastReleaseDeletes)
{
    int deleted = 0;
    auto* obj = new Tracked(&deleted);
    EXPECT_EQ(obj->InUse(), 0);
    EXPECT_EQ(obj->AddRef(), 1);
    EXPECT_EQ(obj->AddRef(), 2);
    EXPECT_EQ(obj->Release(), 1);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(obj->Release(), 0);
    EXPECT_EQ(deleted, 1);

    // A copy starts unreferenced; releasing it unbalanced is reported and deletes nothing.
    Tracked original(&deleted);
    original.AddRef();
    auto* copy = new Tracked(original);
    EXPECT_EQ(copy->InUse(), 0);
    diag::AssertionCapture capture;
    EXPECT_EQ(copy->Release(), 0);
    EXPECT_TRUE(capture.Contains("InUse() > 0"));
    EXPECT_EQ(deleted, 1);
    delete copy;
}

TEST(MRefCountTest, SmartPointerAndThreads)
{
    int deleted = 0;
    {
        MRefPtr<Tracked> p(new Tracked(&deleted));
        EXPECT_EQ(p->InUse(), 1);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back(
                [p]
                {
                    for (int i = 0; i < 10000; ++i)
                    {
                        MRefPtr<Tracked> local(p);
                        MRefPtr<Tracked> moved(std::move(local));
                    }
                });
        for (auto& th : threads)
            th.join();
        EXPECT_EQ(p->InUse(), 1);
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);
}

} // namespace
