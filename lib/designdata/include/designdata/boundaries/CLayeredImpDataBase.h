#pragma once
// CLayeredImpDataBase: the base record of a layered-impedance boundary: a surface covered by a
// stack of material layers that the solver sees as one surface impedance, computed at the
// solve frequency by transmission-line transformation through the layers.
//
// Layer types: 0 "Regular" (a slab), 1 "Infinite" (a half-space), 2 "PerfectE", 3 "PerfectH".
// The last three end the stack of an external boundary; an internal boundary has free space on
// both sides and its last layer is Regular.
//
// Keys: the base keys, "Frequency", "Roughness", "IsInternal", the "Layers" block with one
// sub-block "Layer<n>" per layer ("LayerType" when not Regular, "Thickness", "Material" unless
// PerfectE or PerfectH), then "InfGroundPlane" when the ground-plane option is supported.
//
// The surface impedance at a frequency f (omega = 2 pi f) in SI units:
//   eps_c = er - j (sigma_eff / (omega e0) + er tand_e),  mu_c = mr - j mr tand_m
//   eta = sqrt(mu0 mu_c / (e0 eps_c)),  gamma = omega sqrt(mu0 e0) sqrt(-eps_c mu_c)
//   section of thickness d with load Zl: eta (Zl cosh t + eta sinh t) / (eta cosh t + Zl sinh t),
//   t = gamma d with real and imaginary parts each clamped to [-200, 200].
// sigma_eff reduces the conductivity of the layers facing free space for the surface roughness.

#include "basekit/value/Value.h"
#include "designdata/boundaries/CBoundData.h"
#include "designdata/boundaries/CInfiniteGroundPlaneSupport.h"

#include <complex>
#include <vector>

class CMaterial;
class OrvaneMessage;

struct ImpLayer
{
    enum Type : int
    {
        kRegular = 0,
        kInfinite = 1,
        kPerfectE = 2,
        kPerfectH = 3
    };

    ImpLayer();

    Value Thickness;
    int LayerType = kRegular;
    AString Material;

    // Same material (exact), same type and, unless Infinite, the same thickness.
    bool operator==(const ImpLayer& other) const;
    bool operator!=(const ImpLayer& other) const { return !(*this == other); }
};

class CLayeredImpDataBase : public CBoundData, public CInfiniteGroundPlaneSupport
{
public:
    using Complex = std::complex<double>;

    CLayeredImpDataBase();
    ~CLayeredImpDataBase() override = default;

    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    void CopyFrom(const CBoundData& other) override;
    bool IsEqual(const CBoundData& other) const override;
    bool IsExcitation() const override { return false; }
    void GetReferencedMaterials(NameSet& names) const override;
    [[nodiscard]] bool ValidateForModel(const VariableValues* variation, bool post) override;
    [[nodiscard]] bool ValidateAssignment(const CEntityIDList& entities, const VariableValues* variation,
                                          bool post) override;
    void SetDefaults() override;
    void GetValues(std::vector<Value*>& values) override;
    bool DiffersForSolve(const CBoundData& other) const override;

    // Whether the concrete kind accepts the material for layer number layerNumber (from 1);
    // when not, message is filled for posting.
    [[nodiscard]] virtual bool ValidateLayerMaterial(const CMaterial* material, int layerNumber,
                                                     OrvaneMessage& message) = 0;
    virtual bool GetInfGroundPlaneSupported() const { return m_InfGroundPlaneSupported; }
    virtual void SetInfGroundPlaneSupported(bool supported) { m_InfGroundPlaneSupported = supported; }
    virtual bool DefaultTrueQuery() const { return true; }

    // Internal makes the last layer Regular; external turns a Regular last layer Infinite.
    void SetIsInternal(bool internal);
    bool GetIsInternal() const { return m_IsInternal; }
    // Grows (default layers) or shrinks the stack to n layers (n < 0 counts as 0); on an
    // external boundary the last layer becomes Infinite; with two layers or more the one before
    // the last becomes Regular. Answers the last layer (null for an empty stack).
    ImpLayer* SetNumLayers(int n);
    size_t GetNumLayers() const { return m_Layers.size(); }
    ImpLayer& GetLayer(size_t index) { return m_Layers[index]; }
    const ImpLayer& GetLayer(size_t index) const { return m_Layers[index]; }
    const std::vector<ImpLayer>& GetLayers() const { return m_Layers; }

    Value GetFrequency() const { return m_Frequency; }
    Value GetRoughness() const { return m_Roughness; }
    void SetRoughness(const Value& roughness) { m_Roughness = roughness; }

    // The type's name; empty outside 0..3.
    static AString GetLayerTypeName(int type);
    // The type of that name (ignoring case); -1 when none.
    static int GetLayerTypeIndex(const AString& name);

    // The surface impedance at the frequency given as text (SI when without a unit). The record
    // keeps the frequency. An empty stack or a frequency that is not positive is reported as an
    // assertion and leaves resistance and reactance untouched.
    void ComputeSurfaceImpedance(Value& resistance, Value& reactance, const AString& frequencyText);

    // Parts of the computation; they use the frequency and material values held by the record.
    Complex LayerInputImpedance(const ImpLayer& layer, int layerNumber, Complex load);
    void EvaluateLayerMaterial(const ImpLayer& layer);
    Complex ComplexPermittivity(int layerNumber) const;
    Complex ComplexPermeability() const;
    Complex IntrinsicImpedance(int layerNumber) const;
    Complex PropagationConstant(int layerNumber) const;
    double EffectiveConductivity(int layerNumber) const;

protected:
    CLayeredImpDataBase(const CLayeredImpDataBase&) = default;
    CLayeredImpDataBase& operator=(const CLayeredImpDataBase&) = default;

    void WriteLayers(io::CBlock& block) const;
    [[nodiscard]] io::ReadError ReadLayers(io::CBlock& block);
    [[nodiscard]] bool ValidateRoughness();
    [[nodiscard]] bool ValidateLayers();
    AString GetBoundaryName() const;
    // The lossy-dielectric switch of the design settings, when the manager reaches them.
    bool UseFrequencyDependentMaterials() const;

    Value m_Frequency;
    bool m_IsInternal = false;
    Value m_Roughness;
    bool m_InfGroundPlaneSupported = true;
    std::vector<ImpLayer> m_Layers;

    // Material values of the layer being computed.
    double m_EpsR = 1.0;
    double m_MuR = 1.0;
    double m_Sigma = 0.0;
    double m_TanDeltaE = 0.0;
    double m_TanDeltaM = 0.0;
};
