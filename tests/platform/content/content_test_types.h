/*
 * Gives the content tests a set of assets, components and structs whose Reflect tables tie JSON
 * key names to members and operation names to methods. RegisterTestTypes puts the tables in the
 * registry and has to run before a type is looked up; LoadFixture runs it itself, then loads a
 * fixture tree and hands the database to the caller. Methods leave their traces in one shared log
 * or in plain members, which the tests read afterwards. Members missing from a table are run-time
 * state that JSON cannot name.
 */
#pragma once
// Small reflected types the content tests load, copy and wire. Every call an operation receives
// is written to CallLog(), so tests can check who was called, in which order, with what.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/content/content.h"

namespace em::test {

// The static sits in an inline function, so all test sources linked into one program share a
// single vector. It keeps growing until a test clears it, which is why tests call
// CallLog().clear() just before the step they measure.
inline std::vector<std::string>& CallLog() {
    static std::vector<std::string> log;
    return log;
}

// The name may hold several path parts: "broken/data_file_as_template" leads to that folder below
// tests/data/content.
inline std::filesystem::path FixtureRoot(const std::string& name) {
    return std::filesystem::path(EM_SOURCE_DIR) / "tests/data/content" / name;
}

// JSON spells these values by the names given in RegisterTestTypes, so a new value needs an entry
// there too.
enum class GateAction { ADD, SUBTRACT, MULTIPLY };

struct GateParameters {
    GateAction _gateAction = GateAction::ADD;
    int _evolutionUnitValue = 0;

    static void Reflect(TypeBuilder<GateParameters>& t) {
        // The key is this string, not the member's name in C++; renaming a key breaks the JSON
        // that uses it, while renaming just the member does not.
        t.Field("_gateAction", &GateParameters::_gateAction)
            .Field("_evolutionUnitValue", &GateParameters::_evolutionUnitValue);
    }
};

class IntData : public DataAsset {
  public:
    int defaultValue = 0;
    // Not in the table. It stays -1 until OnAssetEnable copies defaultValue over it, so 5 in Money
    // proves that the notification ran.
    int value = -1;
    // Null when the asset links nothing, a case OnAssetEnable has to check before it reads the
    // name.
    IntData* linked = nullptr;
    TemplateRef spawn;

    void OnAssetEnable() override {
        value = defaultValue;
        // Reports the linked asset's defaultValue and not its value, because that asset may not be
        // enabled yet: Bonus comes before Money, whose value is still -1 then. Bonus gives "enable
        // Bonus linked=Money linkedDefault=5"; without a link the two parts read "none" and "-".
        CallLog().push_back("enable " + std::string(Name()) + " linked=" +
                            (linked ? std::string(linked->Name()) : "none") + " linkedDefault=" +
                            (linked ? std::to_string(linked->defaultValue) : "-"));
    }
    // Changes the run-time value and leaves defaultValue as loaded. Add(3) on Money logs
    // "Money.Add(3)".
    void Add(int amount) {
        value += amount;
        CallLog().push_back(std::string(Name()) + ".Add(" + std::to_string(amount) + ")");
    }

    static void Reflect(TypeBuilder<IntData>& t) {
        t.Field("defaultValue", &IntData::defaultValue)
            .Field("linked", &IntData::linked)
            .Field("spawn", &IntData::spawn)
            .Operation("Add", &IntData::Add);
    }
};

// Adds nothing to its base. It serves as a second asset type, so that looking up "Money" as
// OtherData can fail on the type alone.
class OtherData : public DataAsset {};

/// A target of wired calls: every operation logs "<object>.<Operation>(<arg>)".
class Flash : public Component {
  public:
    // Keeps the object itself, since the log holds just its name, and a copy has the same name as
    // its original.
    GameObject* focused = nullptr;

    void Play(float alpha) { Log("Play(" + Short(alpha) + ")"); }
    void Stop() { Log("Stop()"); }
    // The text is turned into a std::string first because a string_view cannot be joined to one
    // with +.
    void Say(std::string_view text) { Log("Say(" + std::string(text) + ")"); }
    void Count(int n) { Log("Count(" + std::to_string(n) + ")"); }
    void Focus(GameObject* object) {
        focused = object;
        // Null is a valid argument and is logged as "Focus(null)".
        Log("Focus(" + (object ? std::string(object->Name()) : std::string("null")) + ")");
    }

    static void Reflect(TypeBuilder<Flash>& t) {
        t.Operation("Play", &Flash::Play)
            .Operation("Stop", &Flash::Stop)
            .Operation("Say", &Flash::Say)
            .Operation("Count", &Flash::Count)
            .Operation("Focus", &Flash::Focus);
    }

  private:
    // std::to_string writes six decimals, so 0.5 arrives as "0.500000" and leaves as "0.5". The
    // decimal point stops the stripping, which keeps the zeros of whole numbers: 10 goes from
    // "10.000000" to "10." and then to "10".
    static std::string Short(float f) {
        std::string s = std::to_string(f);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }
    void Log(const std::string& what) {
        CallLog().push_back(std::string(GetGameObject().Name()) + "." + what);
    }
};

class Gate : public Component {
  public:
    Color positiveColor;
    GateParameters _gateParameters;
    CallbackList<> onTriggered;
    bool disabled = false;

    // Leaves its mark in the flag and writes nothing to the log.
    void TemporaryDisable() { disabled = true; }

    static void Reflect(TypeBuilder<Gate>& t) {
        t.Field("positiveColor", &Gate::positiveColor)
            .Field("_gateParameters", &Gate::_gateParameters)
            .Field("onTriggered", &Gate::onTriggered)
            .Operation("TemporaryDisable", &Gate::TemporaryDisable);
    }
};

class GateArea : public Component {
  public:
    Ref<Gate> leftGate;
    Ref<Gate> rightGate;
    GateParameters leftGateParameters;

    static void Reflect(TypeBuilder<GateArea>& t) {
        t.Field("leftGate", &GateArea::leftGate)
            .Field("rightGate", &GateArea::rightGate)
            .Field("leftGateParameters", &GateArea::leftGateParameters);
    }
};

/// Holds one field of every kind the codecs know. OnWake notes what it sees.
class Probe : public Component {
  public:
    // A new kind of field needs both a member here and a row in Reflect; without the row the
    // codecs do not know its key.
    bool flag = false;
    int count = 0;
    int limited = 0;  // a field with limits: 0 to 100
    int64_t big = 0;
    float speed = 0.0f;
    double precise = 0.0;
    std::string label;
    glm::vec2 v2{0.0f};
    glm::vec3 v3{0.0f};
    glm::vec4 v4{0.0f};
    // glm takes w first here, so this is the identity turn.
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    Color tint;
    GateAction action = GateAction::ADD;
    GateParameters params;
    std::vector<int> numbers;
    std::vector<GateParameters> paramList;
    std::vector<Ref<GameObject>> objects;
    Ref<GameObject> target;
    Ref<Transform> anchor;
    Ref<Probe> peer;
    Ref<Flash> flash;
    IntData* money = nullptr;
    TemplateRef spawn;
    CallbackList<> onEvent;
    CallbackList<float> onValue;

    std::string wakeSaw;  // what OnWake found in `target`, `peer` and `count`

    void OnWake() override {
        // Goes into a member of this probe, apart from the log, so the order of calls and the
        // state seen can be checked separately. With target C, peer on B and count 7 it reads
        // "C,B,7"; a reference that is not set reads "null".
        wakeSaw = std::string(target ? target->Name() : "null") + "," +
                  std::string(peer ? peer->GetGameObject().Name() : "null") + "," +
                  std::to_string(count);
        CallLog().push_back("wake " + std::string(GetGameObject().Name()));
    }
    void OnEnable() override {
        CallLog().push_back("enable " + std::string(GetGameObject().Name()));
    }
    void OnDestroy() override {
        CallLog().push_back("destroy " + std::string(GetGameObject().Name()));
    }
    void Bump() { ++count; }

    static void Reflect(TypeBuilder<Probe>& t) {
        t.Field("flag", &Probe::flag)
            .Field("count", &Probe::count)
            .Field("limited", &Probe::limited, {0, 100})
            .Field("big", &Probe::big)
            .Field("speed", &Probe::speed)
            .Field("precise", &Probe::precise)
            .Field("label", &Probe::label)
            .Field("v2", &Probe::v2)
            .Field("v3", &Probe::v3)
            .Field("v4", &Probe::v4)
            .Field("turn", &Probe::turn)
            .Field("tint", &Probe::tint)
            .Field("action", &Probe::action)
            .Field("params", &Probe::params)
            .Field("numbers", &Probe::numbers)
            .Field("paramList", &Probe::paramList)
            .Field("objects", &Probe::objects)
            .Field("target", &Probe::target)
            .Field("anchor", &Probe::anchor)
            .Field("peer", &Probe::peer)
            .Field("flash", &Probe::flash)
            .Field("money", &Probe::money)
            .Field("spawn", &Probe::spawn)
            .Field("onEvent", &Probe::onEvent)
            .Field("onValue", &Probe::onValue)
            .Operation("Bump", &Probe::Bump);
    }
};

/// A base class whose table its subclass takes over with Base<>.
class Mover : public Component {
  public:
    // Starts at 1 so that Halt has a visible effect even when no speed was loaded.
    float speed = 1.0f;
    void Halt() { speed = 0.0f; }
    static void Reflect(TypeBuilder<Mover>& t) {
        t.Field("speed", &Mover::speed).Operation("Halt", &Mover::Halt);
    }
};

class Runner : public Mover {
  public:
    float boost = 0.0f;
    // The base table is taken over before the own field is added, which gives the field order
    // "speed, boost".
    static void Reflect(TypeBuilder<Runner>& t) { t.Base<Mover>().Field("boost", &Runner::boost); }
};

/// Holds references found when they are used (a level reaching the scene and back).
class Seeker : public Component {
  public:
    SceneRef<Flash> flash;
    SceneRef<Gate> gate;
    // A plain Ref beside the two SceneRefs, so both kinds can be compared in one component.
    Ref<Gate> fixedGate;
    CallbackList<> onEnd;

    static void Reflect(TypeBuilder<Seeker>& t) {
        t.Field("flash", &Seeker::flash)
            .Field("gate", &Seeker::gate)
            .Field("fixedGate", &Seeker::fixedGate)
            .Field("onEnd", &Seeker::onEnd);
    }
};

/// Never registered: copying an object with it must leave it out.
class Unlisted : public Component {};

// May run many times against the same registries: registering a type again under its own name
// changes nothing. Mover stands before Runner, whose table builds on it.
inline void RegisterTestTypes() {
    RegisterEnum<GateAction>("GateAction", {{"ADD", GateAction::ADD},
                                            {"SUBTRACT", GateAction::SUBTRACT},
                                            {"MULTIPLY", GateAction::MULTIPLY}});
    RegisterStruct<GateParameters>("GateParameters");
    RegisterAsset<IntData>("IntData");
    RegisterAsset<OtherData>("OtherData");
    RegisterComponent<Flash>("Flash");
    RegisterComponent<Gate>("Gate");
    RegisterComponent<GateArea>("GateArea");
    RegisterComponent<Probe>("Probe");
    RegisterComponent<Mover>("Mover");
    RegisterComponent<Runner>("Runner");
    RegisterComponent<Seeker>("Seeker");
}

/// Loads a fixture tree that must be free of errors.
inline std::unique_ptr<ContentDatabase> LoadFixture(const std::string& name) {
    RegisterTestTypes();
    LoadResult result = ContentDatabase::Load(FixtureRoot(name));
    // ADD_FAILURE lets the function go on, as a fatal assertion cannot be used where a value is
    // returned. Callers therefore check the pointer with ASSERT_TRUE before using it.
    if (!result.Ok()) ADD_FAILURE() << result.FormatErrors();
    // The move is needed because a member of a local is not moved by a plain return, and a
    // unique_ptr cannot be copied. The caller then decides how long the content lives.
    return std::move(result.database);
}

}  // namespace em::test
