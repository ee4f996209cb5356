// ctest-label: heavy
// Cross-check of the S -> Z, S -> Y conversions and the renormalisation against scikit-rf
// (Debian's python3-scikit-rf, run with the system interpreter). scikit-rf's 'traveling' wave
// definition is the one of the modal data point: R = diag(sqrt Zo) on both sides, no conjugates.
#include "NetworkTestHelpers.h"
#include "sparamlib/CNetworkTerminalSolution.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_helpers;

namespace
{
constexpr const char* kPython = "/usr/bin/python3";

void WritePair(std::ofstream& out, const Complex& z)
{
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.17g %.17g\n", z.re, z.im);
    out << buf;
}

// How a child process ended: not started, by a signal, or with an exit status.
struct ChildOutcome
{
    bool started = false;
    bool signaled = false;
    int signal = 0;
    int exitStatus = -1;
    std::string errorText; // what it wrote to stderr (or why it did not start)
};

// Runs argv[0] with the arguments directly (no shell, so a signal that kills it is seen as
// such), stderr into errPath.
ChildOutcome RunChild(const std::vector<std::string>& argv, const std::filesystem::path& errPath)
{
    ChildOutcome outcome;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
    {
        outcome.errorText = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
        return outcome;
    }
    outcome.started = true;
    int status = 0;
    pid_t w;
    while ((w = waitpid(pid, &status, 0)) == -1 && errno == EINTR)
    {
    }
    std::ifstream err(errPath);
    outcome.errorText.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    if (w != pid)
    {
        outcome.started = false;
        outcome.errorText = "lost the child process";
    }
    else if (WIFSIGNALED(status))
    {
        outcome.signaled = true;
        outcome.signal = WTERMSIG(status);
    }
    else if (WIFEXITED(status))
        outcome.exitStatus = WEXITSTATUS(status);
    return outcome;
}
} // namespace

// A crash of the interpreter must fail the cross-check, never pass for a missing package.
TEST(SkrfCrossCheck, ChildKilledBySignalIsSeenAsSuch)
{
    const auto err = std::filesystem::temp_directory_path() /
                     ("sparamlib_skrf_sig_" + std::to_string(static_cast<long>(getpid())));
    const ChildOutcome o = RunChild({"/bin/sh", "-c", "kill -SEGV $$"}, err);
    std::filesystem::remove(err);
    ASSERT_TRUE(o.started) << o.errorText;
    EXPECT_TRUE(o.signaled);
    EXPECT_EQ(o.signal, SIGSEGV);
}

namespace
{
// Random S, reference and new impedances of nf frequencies written for the script; its Z, Y and
// renormalised S read back (false, with the reason, when the script cannot run).
struct SkrfRun
{
    std::vector<ComplexMatrix> S, Z, Y, SR;
    std::vector<ComplexVector> zo, znew;
    std::string skipped; // non-empty: scikit-rf or the interpreter is missing
};

::testing::AssertionResult RunSkrf(int nf, int n, unsigned seed, SkrfRun& r)
{
    if (access(kPython, X_OK) != 0)
    {
        r.skipped = std::string(kPython) + " is not available";
        return ::testing::AssertionSuccess();
    }
    std::mt19937 rng(seed);
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("sparamlib_skrf_" + std::to_string(static_cast<long>(getpid())) + "_" + std::to_string(seed));
    std::filesystem::create_directories(dir);
    const auto in = dir / "in.txt", outPath = dir / "out.txt";
    {
        std::ofstream out(in);
        out << nf << " " << n << "\n";
        for (int k = 0; k < nf; ++k)
            out << 1e9 * (k + 1) << "\n";
        for (int k = 0; k < nf; ++k)
            r.zo.push_back(RandomZo(n, rng));
        for (int k = 0; k < nf; ++k)
            r.znew.push_back(RandomZo(n, rng));
        for (int k = 0; k < nf; ++k)
            r.S.push_back(RandomS(n, rng));
        for (const auto& v : r.zo)
            for (const auto& z : v)
                WritePair(out, z);
        for (const auto& v : r.znew)
            for (const auto& z : v)
                WritePair(out, z);
        for (const auto& m : r.S)
            for (const auto& z : m)
                WritePair(out, z);
    }
    const std::string script = std::string(QX_TEST_DATA_DIR) + "/skrf_convert.py";
    const ChildOutcome run = RunChild({kPython, script, in.string(), outPath.string()}, dir / "err.txt");
    if (run.started && !run.signaled && run.exitStatus == 3)
    {
        std::filesystem::remove_all(dir);
        r.skipped = std::string("scikit-rf is not available to ") + kPython;
        return ::testing::AssertionSuccess();
    }
    if (!run.started || run.signaled || run.exitStatus != 0)
        return ::testing::AssertionFailure() << "the conversion script failed (signal " << run.signal
                                             << ", status " << run.exitStatus << "): " << run.errorText;
    std::ifstream res(outPath);
    auto readMatrix = [&res, n]()
    {
        ComplexMatrix m(n, n);
        for (auto& e : m)
            res >> e.re >> e.im;
        return m;
    };
    for (int k = 0; k < nf; ++k)
    {
        r.Z.push_back(readMatrix());
        r.Y.push_back(readMatrix());
        r.SR.push_back(readMatrix());
    }
    const bool good = res.good();
    std::filesystem::remove_all(dir);
    return good ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "short script output";
}

// Largest element difference relative to the largest reference element (Y is ~1e-2).
double RelDiff(const ComplexMatrix& a, const ComplexMatrix& b)
{
    double d = 0, scale = 0;
    for (int i = 0; i < a.size(); ++i)
    {
        d = std::max(d, (a.data()[i] - b.data()[i]).Abs());
        scale = std::max(scale, b.data()[i].Abs());
    }
    return d / scale;
}
} // namespace

// Terminal points with per-terminal (diagonal) reference impedances: the block-wise
// normalisation Zo^1/2 Y Zo^1/2 must agree with the 'traveling' waves of scikit-rf for
// S -> Z, Z -> Y and renormalisation.
TEST(SkrfCrossCheck, TerminalConversionsAgree)
{
    const int nf = 3, n = 6;
    SkrfRun r;
    ASSERT_TRUE(RunSkrf(nf, n, 77, r));
    if (!r.skipped.empty())
        GTEST_SKIP() << r.skipped;
    // Three ports of two terminals each; the reference impedances are diagonal in each block.
    CNetworkTerminalSolution sol(std::vector<AString>{"A", "B", "C"}, std::vector<int>{2, 2, 2},
                                 std::vector<AString>{});
    for (int k = 0; k < nf; ++k)
    {
        const size_t kk = static_cast<size_t>(k);
        CNetworkTerminalData p(&sol, 1e9 * (k + 1));
        p.SetSMatrix(&r.S[kk], true);
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(p.SetPortImpedanceElement(i, i, r.zo[kk][i]));
        ASSERT_NE(p.GetZMatrix(true), nullptr);
        EXPECT_LT(RelDiff(*p.GetZMatrix(false), r.Z[kk]), 1e-9) << "Z at frequency " << k;
        CNetworkTerminalData fromZ(&sol, 1e9 * (k + 1));
        fromZ.SetZMatrix(p.GetZMatrix(false), true);
        ASSERT_NE(fromZ.GetYMatrix(true), nullptr);
        EXPECT_LT(RelDiff(*fromZ.GetYMatrix(false), r.Y[kk]), 1e-9) << "Y at frequency " << k;
        ASSERT_TRUE(p.Renormalize(r.znew[kk]));
        EXPECT_LT(RelDiff(*p.GetSMatrix(false), r.SR[kk]), 1e-9) << "renormalised S at frequency " << k;
    }
}

TEST(SkrfCrossCheck, ConversionsAndRenormalisationAgree)
{
    if (access(kPython, X_OK) != 0)
        GTEST_SKIP() << kPython << " is not available";
    const int nf = 5, n = 4;
    std::mt19937 rng(2024);
    const auto dir = std::filesystem::temp_directory_path() /
                     ("sparamlib_skrf_" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(dir);
    const auto in = dir / "in.txt", outPath = dir / "out.txt";

    std::vector<ComplexMatrix> S;
    std::vector<ComplexVector> zo, znew;
    {
        std::ofstream out(in);
        out << nf << " " << n << "\n";
        for (int k = 0; k < nf; ++k)
            out << 1e9 * (k + 1) << "\n";
        for (int k = 0; k < nf; ++k)
            zo.push_back(RandomZo(n, rng));
        for (int k = 0; k < nf; ++k)
            znew.push_back(RandomZo(n, rng));
        for (int k = 0; k < nf; ++k)
            S.push_back(RandomS(n, rng));
        for (const auto& v : zo)
            for (const auto& z : v)
                WritePair(out, z);
        for (const auto& v : znew)
            for (const auto& z : v)
                WritePair(out, z);
        for (const auto& m : S)
            for (const auto& z : m)
                WritePair(out, z);
    }
    const std::string script = std::string(QX_TEST_DATA_DIR) + "/skrf_convert.py";
    const ChildOutcome run = RunChild({kPython, script, in.string(), outPath.string()}, dir / "err.txt");
    if (run.started && !run.signaled && run.exitStatus == 3)
    {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "scikit-rf is not available to " << kPython;
    }
    ASSERT_TRUE(run.started) << run.errorText;
    ASSERT_FALSE(run.signaled) << kPython << " died by signal " << run.signal << ": " << run.errorText;
    ASSERT_EQ(run.exitStatus, 0) << "the conversion script failed: " << run.errorText;

    std::ifstream res(outPath);
    auto readMatrix = [&res]()
    {
        ComplexMatrix m(n, n);
        for (auto& e : m)
            res >> e.re >> e.im;
        return m;
    };
    // Largest element difference relative to the largest reference element (Y is ~1e-2).
    auto relDiff = [](const ComplexMatrix& a, const ComplexMatrix& b)
    {
        double d = 0, scale = 0;
        for (int i = 0; i < a.size(); ++i)
        {
            d = std::max(d, (a.data()[i] - b.data()[i]).Abs());
            scale = std::max(scale, b.data()[i].Abs());
        }
        return d / scale;
    };
    auto sol = MakeSolution(n);
    for (int k = 0; k < nf; ++k)
    {
        const ComplexMatrix Zref = readMatrix(), Yref = readMatrix(), SRref = readMatrix();
        ASSERT_TRUE(res.good());
        CNetworkModalData p(sol.get(), 1e9 * (k + 1));
        p.SetSMatrix(&S[static_cast<size_t>(k)], true);
        p.SetPortImpedanceVector(&zo[static_cast<size_t>(k)], true);
        ASSERT_TRUE(p.GetZMatrix(true) && p.GetYMatrix(true));
        EXPECT_LT(relDiff(*p.GetZMatrix(), Zref), 1e-9) << "Z at frequency " << k;
        EXPECT_LT(relDiff(*p.GetYMatrix(), Yref), 1e-9) << "Y at frequency " << k;
        ASSERT_TRUE(p.Renormalize(znew[static_cast<size_t>(k)]));
        EXPECT_LT(relDiff(*p.GetSMatrix(), SRref), 1e-9) << "renormalised S at frequency " << k;
    }
    std::filesystem::remove_all(dir);
}
