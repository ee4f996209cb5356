#pragma once
// CBoundData: the data record of one boundary or excitation. Only the part the sweep checks
// read exists so far: the kind code (-2 radiation ... 24 terminal).

class CBoundData
{
public:
    virtual ~CBoundData() = default;
    virtual int GetBoundaryType() const = 0;
};
