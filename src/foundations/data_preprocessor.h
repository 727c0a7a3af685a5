#pragma once
// What a data asset may do to values on their way in (preprocessors) and which value it starts
// with (initialisations). Both are plain objects authored inside a data asset's file:
//   "_preprocessors": [ {"type": "SomePreprocessor", ...fields} ],
//   "_initialisation": {"type": "DefaultIntInitialisation", "m_initialValue": 3}
// The game defines no concrete preprocessor; a designer tool or a test may register one with
// RegisterPolymorphic (polymorphic_codec.h).

namespace em {

/// Rewrites values written under one key before they are stored. Shared by the asset that
/// lists it and the Preprocessors<T> registry (identity is the object's address).
template <class T>
class DataPreprocessor {
  public:
    virtual ~DataPreprocessor() = default;
    /// The value to store instead of `newValue`.
    virtual T OnValueChange(T newValue) = 0;
};

/// Gives a data asset its value each time it is enabled.
template <class T>
class DataInitialisation {
  public:
    virtual ~DataInitialisation() = default;
    /// The value the asset is set to when enabled.
    virtual T GetInitialValue() const = 0;
};

/// An initialisation whose value is authored in content as "m_initialValue".
template <class T>
class SerialisedDataInitialisation : public DataInitialisation<T> {
  public:
    /// Authored; value-initialised (0, false, "", zero vector) when left out.
    T m_initialValue{};
    T GetInitialValue() const override { return m_initialValue; }
};

}  // namespace em
