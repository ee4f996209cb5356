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
    // Copying copies the owner too; assignment copies the values and keeps the own owner.
    CNoiseData(const CNoiseData&) = default;
    CNoiseData& operator=(const CNoiseData& other);
    virtual ~CNoiseData() = default;

    virtual double GetFrequency() const { return m_Frequency; }
    CNoiseDataSolution* GetSolution() const { return m_Solution; }
    void SetSolution(CNoiseDataSolution* solution) { m_Solution = solution; }
    // Copies the values (not the owner).
    void CopyValues(const CNoiseData& other);

    // Reads "Frequency", "Fmin", "GoptMag", "GoptAng" and "Rn"; missing keys leave their field
    // as it was. A record stored with the optimum reflection as one complex item "GammaOpt"
    // (and neither "GoptMag" nor "GoptAng") reads as its modulus and its angle in degrees, the
    // unit network files give the angle in. 0, or the read error of a present value that does
    // not convert.
    virtual int Read(const io::CBlock& block);
    // Appends "Frequency", "Fmin", "GoptMag", "GoptAng", "Rn" in this order; true.
    virtual bool Write(io::CBlock& block) const;
    // The four values exactly as given (no unit conversion); the frequency is not touched.
    virtual bool SetNoiseParameters(double Fmin, double GoptMag, double GoptAng, double Rn);
    virtual void GetNoiseParameters(double& Fmin, double& GoptMag, double& GoptAng, double& Rn) const;

private:
    CNoiseDataSolution* m_Solution = nullptr;

public:
    double m_Frequency = 0.0;
    double m_Fmin = 0.0;    // minimum noise figure
    double m_GoptMag = 0.0; // optimum source reflection: magnitude
    double m_GoptAng = 0.0; // and angle
    double m_Rn = 0.0;      // equivalent noise resistance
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
