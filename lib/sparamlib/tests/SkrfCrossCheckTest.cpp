// Cross-check of the S -> Z, S -> Y conversions and the renormalisation against scikit-rf
// (Debian's python3-scikit-rf, run with the system interpreter). scikit-rf's 'traveling' wave
// definition is the one of the modal data point: R = diag(sqrt Zo) on both sides, no conjugates.
#include "NetworkTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
} // namespace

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
    const std::string cmd = std::string(kPython) + " '" + script + "' '" + in.string() + "' '" +
                            outPath.string() + "' 2>'" + (dir / "err.txt").string() + "'";
    const int rc = std::system(cmd.c_str());
    if (rc == -1 || !WIFEXITED(rc) || WEXITSTATUS(rc) == 3)
    {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "scikit-rf is not available to " << kPython;
    }
    ASSERT_EQ(WEXITSTATUS(rc), 0) << "the conversion script failed";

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
