#pragma once
// Noise parameters of a network solution over frequency: one CNoiseData point per exact
// frequency, owned by the CNoiseDataSolution, and the form the parameters are expressed in.

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "sparamlib/ComplexMatrixFunctions.h"

#include <map>
#include <memory>

class CNoiseDataSolution;

// The noise parameters of one frequency.
class CNoiseData
{
public:
    CNoiseData() = default;
    CNoiseData(CNoiseDataSolution* solution, double frequency) : m_Solution(solution), m_Frequency(frequency)
    {
    }
    CNoiseData(const CNoiseData&) = default;
    CNoiseData& operator=(const CNoiseData&) = default;
    virtual ~CNoiseData() = default;

    virtual double GetFrequency() const { return m_Frequency; }
    CNoiseDataSolution* GetSolution() const { return m_Solution; }
    void SetSolution(CNoiseDataSolution* solution) { m_Solution = solution; }
    // Copies the values (not the owner).
    void CopyValues(const CNoiseData& other);

    // Reads "Frequency", "Fmin", "Rn" and "GammaOpt" (c-style complex item); missing keys stay.
    // 0, or -1 when a present key does not convert.
    virtual int Read(const io::CBlock& block);
    virtual bool Write(io::CBlock& block) const;

private:
    CNoiseDataSolution* m_Solution = nullptr;

public:
    double m_Frequency = 0.0;
    double m_Fmin = 0.0;                  // minimum noise figure
    double m_Rn = 0.0;                    // equivalent noise resistance
    sparam::Complex m_GammaOpt{0.0, 0.0}; // optimum source reflection
};

class CNoiseDataSolution
{
public:
    enum NoiseSolutionType : int
    {
        kNoiseResistance = 0,
        kNoiseFigure = 1,
    };

    CNoiseDataSolution() = default;
    CNoiseDataSolution(const CNoiseDataSolution& other);
    CNoiseDataSolution& operator=(const CNoiseDataSolution& other);
    virtual ~CNoiseDataSolution();

    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    size_t Size() const { return m_Points.size(); }
    const std::map<double, std::unique_ptr<CNoiseData>>& GetPoints() const { return m_Points; }

    // The point present at the argument's frequency, else an owned copy of it; null for null.
    virtual CNoiseData* AddCopy(const CNoiseData* point);
    virtual CNoiseData* GetOrCreateNoiseData(double frequency);
    virtual bool RemoveNoiseData(double frequency);
    CNoiseData* FindNoiseData(double frequency) const;
    // Takes ownership on success; false (ownership not taken) when the frequency is present.
    bool InsertNoiseData(CNoiseData* point);
    void Clear();

    // Status: 0; 1 when a point of a frequency already read was dropped; another status of a
    // point that failed to read (reading stops there).
    virtual int Read(const io::CBlock& block);
    virtual bool Write(io::CBlock& block) const;

private:
    int m_Type = kNoiseResistance;
    std::map<double, std::unique_ptr<CNoiseData>> m_Points;
};
