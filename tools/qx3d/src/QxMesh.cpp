#include "qx3d/QxMesh.h"

#include <algorithm>

namespace qx3d
{
double CQxMesh::SignedVolume(int t) const
{
    const auto& v = tets[static_cast<size_t>(t)].v;
    const Vec3& p0 = nodes[static_cast<size_t>(v[0])];
    return Dot(nodes[static_cast<size_t>(v[1])] - p0,
               Cross(nodes[static_cast<size_t>(v[2])] - p0, nodes[static_cast<size_t>(v[3])] - p0)) /
           6.0;
}

bool CQxMesh::CurvedJacobianPositive(int t) const
{
    // Edge nodes in the file's order: edges 0-1, 1-2, 2-0, 3-0, 3-2, 3-1.
    static constexpr int kFileEdges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 0}, {3, 2}, {3, 1}};
    const Tet& e = tets[static_cast<size_t>(t)];
    auto x = [&](int i) { return nodes[static_cast<size_t>(i)]; };
    // det of dx/d(l1, l2, l3) at the vertices, the edge midpoints and the centroid.
    std::vector<std::array<double, 4>> points{
        {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0.25, 0.25, 0.25, 0.25}};
    for (const auto& fe : kFileEdges)
    {
        std::array<double, 4> l{};
        l[static_cast<size_t>(fe[0])] = l[static_cast<size_t>(fe[1])] = 0.5;
        points.push_back(l);
    }
    for (const auto& l : points)
    {
        std::array<Vec3, 4> dl{};
        for (size_t i = 0; i < 4; ++i)
            dl[i] = (4.0 * l[i] - 1.0) * x(e.v[i]);
        for (size_t k = 0; k < 6; ++k)
        {
            const auto i = static_cast<size_t>(kFileEdges[k][0]), j = static_cast<size_t>(kFileEdges[k][1]);
            dl[i] = dl[i] + (4.0 * l[j]) * x(e.mid[k]);
            dl[j] = dl[j] + (4.0 * l[i]) * x(e.mid[k]);
        }
        if (!(Dot(dl[1] - dl[0], Cross(dl[2] - dl[0], dl[3] - dl[0])) > 0.0))
            return false;
    }
    return true;
}

namespace
{
int FindTag(const std::map<int, std::string>& names, const std::string& name)
{
    for (const auto& [tag, n] : names)
        if (n == name)
            return tag;
    return -1;
}
} // namespace

int CQxMesh::BodyTag(const std::string& name) const
{
    return FindTag(bodyNames, name);
}
int CQxMesh::FaceTag(const std::string& name) const
{
    return FindTag(faceNames, name);
}

QxStatus CQxMesh::Validate() const
{
    if (tets.empty())
        return QxStatus::Error(QxStatusCode::kBadMesh, "the mesh has no tetrahedra");
    const int nn = static_cast<int>(nodes.size());
    auto bad = [](const char* what, std::int64_t tag) {
        return QxStatus::Error(QxStatusCode::kBadMesh, std::string(what) + " element " + std::to_string(tag));
    };
    for (size_t t = 0; t < tets.size(); ++t)
    {
        const Tet& e = tets[t];
        for (int v : e.v)
            if (v < 0 || v >= nn)
                return bad("node index out of range in", e.tag);
        for (int v : e.mid)
            if (v >= nn || (geometryOrder == 2 && v < 0))
                return bad("edge node index out of range in", e.tag);
        double hmax = 0.0;
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b)
                hmax = std::max(
                    hmax, Norm(nodes[static_cast<size_t>(e.v[a])] - nodes[static_cast<size_t>(e.v[b])]));
        const double vol = SignedVolume(static_cast<int>(t));
        if (!(std::abs(vol) > 1e-9 * hmax * hmax * hmax))
            return bad("degenerate (zero volume) tetrahedron:", e.tag);
        if (vol < 0.0)
            return bad("inverted (negative volume) tetrahedron:", e.tag);
        if (geometryOrder == 2 && !CurvedJacobianPositive(static_cast<int>(t)))
            return bad("inverted (folded curved) tetrahedron:", e.tag);
    }
    // Duplicates: the same vertex set twice.
    std::vector<std::pair<std::array<int, 4>, size_t>> keys(tets.size());
    for (size_t t = 0; t < tets.size(); ++t)
    {
        keys[t].first = tets[t].v;
        std::sort(keys[t].first.begin(), keys[t].first.end());
        keys[t].second = t;
    }
    std::sort(keys.begin(), keys.end());
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].first == keys[i - 1].first)
            return QxStatus::Error(QxStatusCode::kBadMesh,
                                   "duplicated element " + std::to_string(tets[keys[i].second].tag) +
                                       " (same vertices as element " +
                                       std::to_string(tets[keys[i - 1].second].tag) + ")");
    // Face triangles must be faces of tetrahedra.
    std::vector<std::array<int, 3>> faces;
    faces.reserve(tets.size() * 4);
    for (const Tet& e : tets)
        for (int k = 0; k < 4; ++k)
        {
            std::array<int, 3> f{};
            int m = 0;
            for (int j = 0; j < 4; ++j)
                if (j != k)
                    f[static_cast<size_t>(m++)] = e.v[static_cast<size_t>(j)];
            std::sort(f.begin(), f.end());
            faces.push_back(f);
        }
    std::sort(faces.begin(), faces.end());
    for (const Tri& tr : tris)
    {
        for (int v : tr.v)
            if (v < 0 || v >= nn)
                return bad("node index out of range in triangle", tr.tag);
        std::array<int, 3> f = tr.v;
        std::sort(f.begin(), f.end());
        if (!std::binary_search(faces.begin(), faces.end(), f))
        {
            auto it = faceNames.find(tr.group);
            return QxStatus::Error(QxStatusCode::kBadMesh,
                                   "triangle " + std::to_string(tr.tag) + " of face group \"" +
                                       (it == faceNames.end() ? std::to_string(tr.group) : it->second) +
                                       "\" is not a face of any tetrahedron");
        }
    }
    return QxStatus::Success();
}
} // namespace qx3d
