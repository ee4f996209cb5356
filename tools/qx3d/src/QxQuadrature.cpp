#include "qx3d/QxQuadrature.h"

namespace qx3d
{
namespace
{
void AddTetOrbit4(std::vector<QxTetPoint>& r, double a, double w)
{
    const double b = 1.0 - 3.0 * a;
    r.push_back({{b, a, a, a}, w});
    r.push_back({{a, b, a, a}, w});
    r.push_back({{a, a, b, a}, w});
    r.push_back({{a, a, a, b}, w});
}
void AddTetOrbit6(std::vector<QxTetPoint>& r, double a, double w)
{
    const double b = 0.5 - a;
    r.push_back({{a, a, b, b}, w});
    r.push_back({{a, b, a, b}, w});
    r.push_back({{a, b, b, a}, w});
    r.push_back({{b, a, a, b}, w});
    r.push_back({{b, a, b, a}, w});
    r.push_back({{b, b, a, a}, w});
}
void AddTriOrbit3(std::vector<QxTriPoint>& r, double a, double w)
{
    const double b = 1.0 - 2.0 * a;
    r.push_back({{b, a, a}, w});
    r.push_back({{a, b, a}, w});
    r.push_back({{a, a, b}, w});
}
} // namespace

const std::vector<QxTetPoint>& TetRule(int degree)
{
    static const std::vector<QxTetPoint> rule2 = []
    {
        std::vector<QxTetPoint> r;
        AddTetOrbit4(r, 0.1381966011250105, 0.25);
        return r;
    }();
    static const std::vector<QxTetPoint> rule5 = []
    {
        std::vector<QxTetPoint> r;
        AddTetOrbit4(r, 0.0927352503108912, 0.0734930431163620);
        AddTetOrbit4(r, 0.3108859192633006, 0.1126879257180159);
        AddTetOrbit6(r, 0.0455037041256496, 0.0425460207770815);
        return r;
    }();
    return degree <= 2 ? rule2 : rule5;
}

const std::vector<QxTriPoint>& TriRule(int degree)
{
    static const std::vector<QxTriPoint> rule2 = []
    {
        std::vector<QxTriPoint> r;
        AddTriOrbit3(r, 1.0 / 6.0, 1.0 / 3.0);
        return r;
    }();
    static const std::vector<QxTriPoint> rule4 = []
    {
        std::vector<QxTriPoint> r;
        AddTriOrbit3(r, 0.445948490915965, 0.223381589678011);
        AddTriOrbit3(r, 0.091576213509771, 0.109951743655322);
        return r;
    }();
    return degree <= 2 ? rule2 : rule4;
}
} // namespace qx3d
