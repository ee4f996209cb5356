#pragma once
// One frequency point of network data: the S, Y and Z matrices over the matrix entries of the
// owning solution, with their ownership rules, element access by quantity kind and the
// "DataPoint" block form. Abstract base of the modal point (CNetworkModalData).

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/Streamio.h"
#include "sparamlib/ComplexMatrixFunctions.h"
#include "sparamlib/DeepCopyPtr.h"

#include <cstdint>
#include <vector>

class CNetworkDataSolution;
class CNetworkMatrixEntry;
class CNetworkData;

// Bit that selects one quantity in element access.
enum NetworkQuantityKind : int
{
    kQuantityS = 1,
    kQuantityY = 2,
    kQuantityZ = 4,
    kQuantityPortImpedance = 8, // diagonal only
    kQuantityGamma = 16,        // diagonal only
    kQuantityVSWR = 32,         // read only, from S
    kQuantityZpi = 64,
    kQuantityZvi = 128,
    kQuantityZpv = 256,
    kQuantityTerminalT = 512,
    kQuantityTerminalP = 1024,
    kQuantityTerminalS = 0x800,
    kQuantityTerminalY = 0x1000,
    kQuantityTerminalZ = 0x2000,
    kQuantityTerminalPortImpedance = 0x4000,
    kQuantityTerminalGamma = 0x8000,
    kQuantityTerminalR = 0x80000,
    kQuantityTerminalGammaMatrix = 0x100000,
    kQuantityAuxA = 0x200000,
    kQuantityAuxB = 0x400000,
    kQuantityAuxA2 = 0x800000,
};

// The visitor a point's Accept hands the point to. Visits answer false by default.
class CNetworkDataVisitor
{
public:
    virtual ~CNetworkDataVisitor() = default;
    virtual bool VisitQuexTerminalData(CNetworkData&) { return false; }
    virtual bool VisitReserved(CNetworkData&) { return false; }
    virtual bool VisitModalData(CNetworkData&) { return false; }
    virtual bool VisitTerminalData(CNetworkData&) { return false; }
    virtual bool VisitNetworkData(CNetworkData&) { return false; }
};

class CNetworkData : public io::CStreamio_block_object
{
public:
    // Owner of an optional matrix of the point (copies deeply).
    using MatrixOwner = sparam::DeepCopyPtr<sparam::ComplexMatrix>;

    enum DataType : int
    {
        kNone = 0,
        kInterpolated = 1,
        kExtrapolated = 2,
        kExactPoint = 3,
    };
    static const std::vector<AString>& DataTypeNames();

    CNetworkData(const CNetworkData& other);
    CNetworkData& operator=(const CNetworkData& other);
    ~CNetworkData() override;

    // ---- block exchange -----------------------------------------------------------------
    AString GetItemName() const override { return "DataPoint"; }
    // Reading: Read(block). Writing: WriteBlock(block) -> 0 on success, 1 otherwise.
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    // 0 success; 1 a matrix item did not read (that matrix is dropped, later ones unread).
    io::ReadError Read(const io::CBlock& block) override;
    void Write(io::CBlock& block) const override { WriteBlock(block); }
    // Appends the point's items; false when the data type cannot be written.
    virtual bool WriteBlock(io::CBlock& block) const;

    // ---- owner ------------------------------------------------------------------------
    CNetworkDataSolution* GetSolution() const { return m_Solution; }
    void SetSolution(CNetworkDataSolution* solution) { m_Solution = solution; }
    // The owner's number of matrix entries; 0 without owner.
    int GetMatrixSize() const;
    virtual const CNetworkMatrixEntry* GetMatrixEntry(int index) const;

    // ---- matrices -----------------------------------------------------------------------
    virtual double GetFrequency() const { return m_Frequency; }
    void SetFrequency(double f) { m_Frequency = f; }
    int GetDataType() const { return m_DataType; }
    void SetDataType(int type) { m_DataType = type; }

    // The stored matrix; modal points compute a missing one on request (compute true).
    virtual sparam::ComplexMatrix* GetSMatrix(bool compute = false);
    virtual sparam::ComplexMatrix* GetYMatrix(bool compute = false);
    virtual sparam::ComplexMatrix* GetZMatrix(bool compute = false);
    // Null deletes; copy true copies (into the present matrix), false takes ownership.
    // Derived flags are not changed.
    void SetSMatrix(sparam::ComplexMatrix* m, bool copy = true);
    void SetYMatrix(sparam::ComplexMatrix* m, bool copy = true);
    void SetZMatrix(sparam::ComplexMatrix* m, bool copy = true);
    // Puts the ports of the stored S, Y and Z matrices in a new order (ReorderMatrixPorts); a
    // matrix the point does not hold is not created. All or nothing: false, nothing changed,
    // when the order is not valid for every held matrix.
    [[nodiscard]] bool ReorderPorts(int count, const std::vector<int>& order);
    // Element stores that create the n x n zero matrix when absent; out-of-range: nothing.
    void SetSElement(int row, int col, const sparam::Complex& value);
    void SetYElement(int row, int col, const sparam::Complex& value);
    void SetZElement(int row, int col, const sparam::Complex& value);

    // Derived (computed from another matrix of the point): not written to blocks.
    bool IsSDerived() const { return m_SDerived; }
    bool IsYDerived() const { return m_YDerived; }
    bool IsZDerived() const { return m_ZDerived; }
    // Sets the derived flag of S, Y or Z (other kinds are ignored).
    void SetDerived(NetworkQuantityKind kind, bool derived);

    // ---- element access by kind ---------------------------------------------------------
    virtual bool SetElement(const NetworkQuantityKind& kind, const sparam::Complex& value, int row, int col);
    virtual bool SetVectorElement(const NetworkQuantityKind& kind, const sparam::Complex& value, int index);
    virtual sparam::Complex GetElement(const NetworkQuantityKind& kind, int row, int col);
    virtual sparam::Complex GetVectorElement(const NetworkQuantityKind& kind, int index);

    // ---- auxiliary matrices -------------------------------------------------------------
    void EnsureAuxMatrices(int rows, int cols);
    void SetAuxElement(const NetworkQuantityKind& kind, int row, int col, const sparam::Complex& value);
    sparam::Complex GetAuxElement(const NetworkQuantityKind& kind, int row, int col) const;
    const sparam::ComplexMatrix* GetAuxMatrixA() const { return m_AuxMatrixA.get(); }
    const sparam::ComplexMatrix* GetAuxMatrixB() const { return m_AuxMatrixB.get(); }

    // ---- post-processing (modal points implement them) ---------------------------------
    [[nodiscard]] virtual bool Deembed(const TNT::Vector<double>& distances, bool lossless,
                                       bool scaleByWaveNumber);
    [[nodiscard]] virtual bool ShiftPhases(const TNT::Vector<double>& delays);
    [[nodiscard]] virtual bool Renormalize(const sparam::ComplexVector& impedances);
    // Base: true, nothing to calibrate.
    [[nodiscard]] virtual bool CalibrateLumpedPorts(
        int portCount, const std::vector<int>& modesPerPort, const std::vector<bool>& portsToCalibrate,
        const std::vector<const sparam::ComplexMatrix*>& portMatrices,
        const sparam::ComplexVector& referenceImpedances, const std::vector<int>* entryIndex);
    virtual bool Accept(CNetworkDataVisitor& visitor) = 0;

    virtual double GetInterpolationMeasure() const { return m_InterpolationMeasure; }
    virtual void SetInterpolationMeasure(double m) { m_InterpolationMeasure = m; }
    virtual CNetworkData* GetPostprocessedPoint() { return this; }

    // z: one load impedance per entry, exactly 0 marks a driven entry; v: input voltages at the
    // driven entries, output at the loaded ones. False (v unchanged) without Y, without driven
    // or loaded entries, on size mismatch or when the loaded system is singular.
    virtual bool ComputeLoadedPortVoltages(const sparam::ComplexVector& z, sparam::ComplexVector& v);
    // Bytes held by the point's matrices (16 per complex element).
    virtual uint32_t GetMemorySize() const;

    // ---- owner's post-processing names ---------------------------------------------------
    int GetPostprocNameCount() const;
    // Name at index 0 .. count - 1, "<error>" outside; unchanged without owner or setup.
    void GetPostprocName(int index, AString& name) const;

    bool m_LumpedPortsCalibrated = false;

protected:
    CNetworkData();
    CNetworkData(CNetworkDataSolution* solution, double frequency);

    // Matrix of a kind (S, Y, Z) as a member reference; null for other kinds.
    MatrixOwner* MatrixSlot(NetworkQuantityKind kind);
    static void Assign(MatrixOwner& slot, sparam::ComplexMatrix* m, bool copy);

    CNetworkDataSolution* m_Solution = nullptr;
    MatrixOwner m_SMatrix;
    MatrixOwner m_YMatrix;
    MatrixOwner m_ZMatrix;
    MatrixOwner m_AuxMatrixA;
    MatrixOwner m_AuxMatrixB;
    bool m_SDerived = false;
    bool m_YDerived = false;
    bool m_ZDerived = false;
    double m_Frequency = 0.0;
    int m_DataType = kNone;
    double m_InterpolationMeasure = 0.0;
};

// True when the point's S (a missing S counts as zero) has an all-zero column below the
// matrix size; false for a point of matrix size 0.
bool HasZeroColumn(CNetworkData& point);
