#pragma once
// Keys of the data bank. A key is either a name (an asset's name or an accessor's key string)
// or the identity of one data asset (an asset with UseNameAsKey off). A name key and an asset
// name that are equal address the same slot; an identity key is equal only to itself.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace em {

class Object;

/// A non-owning view of a key, for lookups that must not allocate. Valid while the string (or
/// key) it was made from lives.
class KeyView {
  public:
    KeyView(std::string_view name) : name_(name) {}    // NOLINT: names convert implicitly
    KeyView(const std::string& name) : name_(name) {}  // NOLINT
    KeyView(const char* name) : name_(name) {}         // NOLINT

    /// The name of a name key; for an identity key, the asset's name at the time (logs only).
    std::string_view Name() const { return name_; }
    /// Nonzero for an identity key: the object's slot and generation, unique for the process.
    uint64_t Identity() const { return identity_; }
    bool IsIdentity() const { return identity_ != 0; }

    bool operator==(const KeyView& other) const {
        return identity_ == other.identity_ && (identity_ != 0 || name_ == other.name_);
    }

  private:
    friend class DataKey;
    KeyView(std::string_view name, uint64_t identity) : name_(name), identity_(identity) {}
    std::string_view name_;
    uint64_t identity_ = 0;
};

/// An owned key, as the registries store it. Cheap to compare; copying copies the name.
class DataKey {
  public:
    DataKey() = default;
    DataKey(std::string name) : name_(std::move(name)) {}  // NOLINT: names convert implicitly
    DataKey(std::string_view name) : name_(name) {}        // NOLINT
    DataKey(const char* name) : name_(name) {}             // NOLINT
    explicit DataKey(KeyView view) : name_(view.name_), identity_(view.identity_) {}

    /// The key that is `object` itself: equal only to keys made from the same live object, even
    /// if another object later takes its name or its memory.
    static DataKey Identity(const Object& object);

    const std::string& Name() const { return name_; }
    uint64_t Identity() const { return identity_; }
    bool IsIdentity() const { return identity_ != 0; }
    operator KeyView() const { return KeyView(name_, identity_); }  // NOLINT

    bool operator==(const DataKey& other) const {
        return static_cast<KeyView>(*this) == static_cast<KeyView>(other);
    }

    /// "Score" for a name key, "Score (the asset itself)" for an identity key: for messages.
    std::string ToString() const;

  private:
    std::string name_;
    uint64_t identity_ = 0;
};

/// Hash and equality over DataKey and KeyView alike, so maps of DataKey find by KeyView.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(KeyView key) const {
        return key.IsIdentity() ? std::hash<uint64_t>{}(key.Identity())
                                : std::hash<std::string_view>{}(key.Name());
    }
};
struct KeyEqual {
    using is_transparent = void;
    bool operator()(KeyView a, KeyView b) const { return a == b; }
};

/// Something that addresses a slot of the data bank.
class IKey {
  public:
    virtual ~IKey() = default;
    /// The key this handle reads and writes under.
    virtual DataKey Key() const = 0;
};

/// Something with a name to show for its key (logs, tools).
class IKeyDisplayName {
  public:
    virtual ~IKeyDisplayName() = default;
    /// The key's name as a designer wrote it.
    virtual std::string KeyName() const = 0;
};

}  // namespace em
