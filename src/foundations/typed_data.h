#pragma once
// The typed data assets designers author, their preprocessor and initialisation bases:
//
//   IntScriptableData         int         Add(i), Multiply(m)
//   FloatScriptableData       float       Add(f), Multiply(float m | int m)
//   BoolScriptableData        bool        Toggle()
//   StringScriptableData      string      FromObject(obj), Concatenate(s), Format(format)
//   Vector2ScriptableData     glm::vec2   Set(transform), Add(v), Multiply(v)
//   Vector3ScriptableData     glm::vec3   Set(transform), Add(v), Multiply(v)
//   QuaternionScriptableData  glm::quat
//   TransformScriptableData   Ref<Transform> (a checked handle: reads as none once destroyed)
//
// In content:
//   {"type": "IntScriptableData",
//    "_initialisation": {"type": "DefaultIntInitialisation", "m_initialValue": 3},
//    "_preprocessors": []}

#include <memory>
#include <string>
#include <vector>

#include "foundations/scriptable_data.h"
#include "platform/core/transform.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// Preprocessor and initialisation bases, one per value type
// ---------------------------------------------------------------------------------------------

/// Bases for authored preprocessors of each value type (the game defines none).
class IntPreprocessor : public DataPreprocessor<int> {};
class FloatPreprocessor : public DataPreprocessor<float> {};
class BoolPreprocessor : public DataPreprocessor<bool> {};
class StringPreprocessor : public DataPreprocessor<std::string> {};
class Vector2Preprocessor : public DataPreprocessor<glm::vec2> {};
class Vector3Preprocessor : public DataPreprocessor<glm::vec3> {};
class QuaternionPreprocessor : public DataPreprocessor<glm::quat> {};
class TransformPreprocessor : public DataPreprocessor<Ref<Transform>> {};

/// Bases of the initialisations with an authored "m_initialValue".
class IntInitialisation : public SerialisedDataInitialisation<int> {};
class FloatInitialisation : public SerialisedDataInitialisation<float> {};
class BoolInitialisation : public SerialisedDataInitialisation<bool> {};
class StringInitialisation : public SerialisedDataInitialisation<std::string> {};
class Vector2Initialisation : public SerialisedDataInitialisation<glm::vec2> {};
class Vector3Initialisation : public SerialisedDataInitialisation<glm::vec3> {};
class QuaternionInitialisation : public SerialisedDataInitialisation<glm::quat> {};
/// A transform cannot be authored inside a data asset: its initialisation has no field.
class TransformInitialisation : public DataInitialisation<Ref<Transform>> {};

/// The concrete initialisations content names.
class DefaultIntInitialisation final : public IntInitialisation {};
class DefaultFloatInitialisation final : public FloatInitialisation {};
class DefaultBoolInitialisation final : public BoolInitialisation {};
class DefaultStringInitialisation final : public StringInitialisation {};
class DefaultVector2Initialisation final : public Vector2Initialisation {};
class DefaultVector3Initialisation final : public Vector3Initialisation {};
class DefaultQuaternionInitialisation final : public QuaternionInitialisation {};
/// Initial value: none (an empty handle).
class DefaultTransformInitialisation final : public TransformInitialisation {
  public:
    Ref<Transform> GetInitialValue() const override { return nullptr; }
};

// ---------------------------------------------------------------------------------------------
// Typed assets
// ---------------------------------------------------------------------------------------------

/// A data asset with authored preprocessors and an optional initialisation.
template <class T, class TPreprocessor, class TInitialisation>
class TypedScriptableData : public ScriptableData<T> {
  public:
    using typename ScriptableData<T>::PreprocessorList;

    /// Authored, in order; empty by default.
    std::vector<std::shared_ptr<TPreprocessor>> _preprocessors;
    /// Authored; none by default (the asset then holds no value until written).
    std::shared_ptr<TInitialisation> _initialisation;

    /// A fresh copy of `_preprocessors`.
    PreprocessorList Preprocessors() const override {
        return PreprocessorList(_preprocessors.begin(), _preprocessors.end());
    }
    std::shared_ptr<DataInitialisation<T>> Initialisation() const override {
        return _initialisation;
    }
};

class IntScriptableData : public TypedScriptableData<int, IntPreprocessor, IntInitialisation> {
  public:
    /// Value = Value + i (holds at the 32-bit int limits).
    void Add(int i);
    /// Value = Value × m (holds at the int limits).
    void Multiply(int m);
};

class FloatScriptableData
    : public TypedScriptableData<float, FloatPreprocessor, FloatInitialisation> {
  public:
    void Add(float i) { SetValue(Value() + i); }
    void Multiply(float m) { SetValue(Value() * m); }
    void Multiply(int m) { SetValue(Value() * static_cast<float>(m)); }
};

class BoolScriptableData : public TypedScriptableData<bool, BoolPreprocessor, BoolInitialisation> {
  public:
    void Toggle() { SetValue(!Value()); }
};

class StringScriptableData
    : public TypedScriptableData<std::string, StringPreprocessor, StringInitialisation> {
  public:
    /// Value = the object's text form, "Name (Type)". No object: logged, Value unchanged.
    void FromObject(Object* obj);
    /// Value = Value followed by `obj`.
    void Concatenate(const std::string& obj) { SetValue(Value() + obj); }
    /// `format` with Value as argument 0 ("Hello {0}"); Value unchanged. A broken format is
    /// logged and its broken items are kept as written.
    std::string Format(const std::string& format) const;
};

class Vector2ScriptableData
    : public TypedScriptableData<glm::vec2, Vector2Preprocessor, Vector2Initialisation> {
  public:
    /// Value = the transform's world position x and y. No transform: logged, unchanged.
    void Set(Transform* position);
    void Add(const glm::vec2& v) { SetValue(Value() + v); }
    /// Componentwise product.
    void Multiply(const glm::vec2& m) { SetValue(Value() * m); }
};

class Vector3ScriptableData
    : public TypedScriptableData<glm::vec3, Vector3Preprocessor, Vector3Initialisation> {
  public:
    /// Value = the transform's world position. No transform: logged, unchanged.
    void Set(Transform* position);
    void Add(const glm::vec3& v) { SetValue(Value() + v); }
    /// Componentwise product.
    void Multiply(const glm::vec3& m) { SetValue(Value() * m); }
};

class QuaternionScriptableData
    : public TypedScriptableData<glm::quat, QuaternionPreprocessor, QuaternionInitialisation> {};

class TransformScriptableData
    : public TypedScriptableData<Ref<Transform>, TransformPreprocessor, TransformInitialisation> {};

}  // namespace em
