/*
 * Gives the content system the names, fields and operations of the data assets, events, listeners,
 * state-machine types and demo components. One public function runs five private groups in turn,
 * and nothing is registered until it is called. Types of the same shape share a template that
 * holds their field list, so their content keys cannot drift apart. The quoted names are what
 * content files spell: a C++ member can be renamed freely, but changing a string breaks the files
 * that use it.
 */
#include "foundations/foundations_types.h"

#include "platform/content/reflection.h"

#include "foundations/blackboard.h"
#include "foundations/callback_args.h"
#include "foundations/data_listeners.h"
#include "foundations/foundations_demo.h"
#include "foundations/polymorphic_codec.h"
#include "foundations/state_listeners.h"
#include "foundations/state_machine.h"
#include "foundations/state_machine_manager.h"
#include "foundations/text_links.h"
#include "foundations/typed_data.h"
#include "platform/content/content.h"

namespace em {

namespace {

// ---------------------------------------------------------------------------------------------
// Data assets
// ---------------------------------------------------------------------------------------------

// The untyped base of a value type, and the typed asset with its authored hooks.
template <class T>
void RegisterValueBase(std::string_view name) {
    // The requires test only asks whether ArgTraits<T>::From(nullptr) compiles; it never runs. A
    // value type that fails it is still registered, just without SetValue. SetValue is passed
    // without a cast, so it must stay a single, non-overloaded method.
    RegisterAsset<ScriptableData<T>>(name, [](TypeBuilder<ScriptableData<T>>& t) {
        // The `template` keyword is required because the type of t depends on T; without it the
        // `<` would be parsed as less-than.
        t.template Base<ScriptableData<>>();
        // Content passes only bool, numbers, strings and objects: vectors are set by code.
        if constexpr (requires { detail::ArgTraits<T>::From(nullptr); })
            t.Operation("SetValue", &ScriptableData<T>::SetValue);
    });
}

template <class A>
void TypedAssetFields(TypeBuilder<A>& t) {
    // Called by each typed asset and not by RegisterValueBase, because the two hooks are reached
    // through the concrete class A. An asset that skips this call would have hooks that its file
    // cannot fill.
    t.Field("_preprocessors", &A::_preprocessors).Field("_initialisation", &A::_initialisation);
}

template <class Base, class D>
void RegisterInitialisation(std::string_view name) {
    // Base is the type a field asks for and D the one that the "type" key selects. For {"type":
    // "DefaultIntInitialisation", "m_initialValue": 3}, the name picks D and the field list fills
    // in the 3. D must have a member called m_initialValue.
    RegisterPolymorphic<Base, D>(
        name, [](TypeBuilder<D>& t) { t.Field("m_initialValue", &D::m_initialValue); });
}

// Runs from base to derived: the references, the untyped asset, the value bases, then the typed
// assets. Each type named in a Base call has therefore been registered before it is used; a new
// asset should keep to that order.
void RegisterDataAssets() {
    RegisterAsset<ReferenceBase>("ReferenceBase");
    RegisterAsset<ScriptableData<>>("ScriptableData", [](TypeBuilder<ScriptableData<>>& t) {
        t.Base<ReferenceBase>()
            .Field("Description", &ScriptableData<>::Description)
            .Field("AllowChangesInDrawer", &ScriptableData<>::AllowChangesInDrawer);
    });
    // One base for each typed asset below. The names are written out because they differ from the
    // C++ spelling: string for std::string, Vector2 for glm::vec2, Transform for Ref<Transform>.
    RegisterValueBase<int>("ScriptableData<int>");
    RegisterValueBase<float>("ScriptableData<float>");
    RegisterValueBase<bool>("ScriptableData<bool>");
    RegisterValueBase<std::string>("ScriptableData<string>");
    RegisterValueBase<glm::vec2>("ScriptableData<Vector2>");
    RegisterValueBase<glm::vec3>("ScriptableData<Vector3>");
    RegisterValueBase<glm::quat>("ScriptableData<Quaternion>");
    RegisterValueBase<Ref<Transform>>("ScriptableData<Transform>");

    RegisterInitialisation<IntInitialisation, DefaultIntInitialisation>("DefaultIntInitialisation");
    RegisterInitialisation<FloatInitialisation, DefaultFloatInitialisation>(
        "DefaultFloatInitialisation");
    RegisterInitialisation<BoolInitialisation, DefaultBoolInitialisation>(
        "DefaultBoolInitialisation");
    RegisterInitialisation<StringInitialisation, DefaultStringInitialisation>(
        "DefaultStringInitialisation");
    RegisterInitialisation<Vector2Initialisation, DefaultVector2Initialisation>(
        "DefaultVector2Initialisation");
    RegisterInitialisation<Vector3Initialisation, DefaultVector3Initialisation>(
        "DefaultVector3Initialisation");
    RegisterInitialisation<QuaternionInitialisation, DefaultQuaternionInitialisation>(
        "DefaultQuaternionInitialisation");
    // Goes straight to RegisterPolymorphic, because RegisterInitialisation would require an
    // m_initialValue member and list it as a field.
    RegisterPolymorphic<TransformInitialisation, DefaultTransformInitialisation>(
        "DefaultTransformInitialisation");

    // Only what is special to int is listed here: SetValue is declared on ScriptableData<int>, and
    // the description fields on ScriptableData<>, two Base steps up.
    RegisterAsset<IntScriptableData>("IntScriptableData", [](TypeBuilder<IntScriptableData>& t) {
        t.Base<ScriptableData<int>>()
            .Operation("Add", &IntScriptableData::Add)
            .Operation("Multiply", &IntScriptableData::Multiply);
        TypedAssetFields(t);
    });
    // Multiply needs the cast to name its float form, since a bare pointer to an overloaded method
    // does not say which one is meant. Add is passed as it is.
    RegisterAsset<FloatScriptableData>(
        "FloatScriptableData", [](TypeBuilder<FloatScriptableData>& t) {
            // An int argument from content reads as a float: one Multiply serves both.
            t.Base<ScriptableData<float>>()
                .Operation("Add", &FloatScriptableData::Add)
                .Operation("Multiply", static_cast<void (FloatScriptableData::*)(float)>(
                                           &FloatScriptableData::Multiply));
            TypedAssetFields(t);
        });
    RegisterAsset<BoolScriptableData>("BoolScriptableData", [](TypeBuilder<BoolScriptableData>& t) {
        t.Base<ScriptableData<bool>>().Operation("Toggle", &BoolScriptableData::Toggle);
        TypedAssetFields(t);
    });
    RegisterAsset<StringScriptableData>(
        "StringScriptableData", [](TypeBuilder<StringScriptableData>& t) {
            t.Base<ScriptableData<std::string>>()
                .Operation("FromObject", &StringScriptableData::FromObject)
                .Operation("Concatenate", &StringScriptableData::Concatenate);
            TypedAssetFields(t);
        });
    // The vector bases have no SetValue for content, so Set is the operation that a content-wired
    // callback can use to change a vector asset.
    RegisterAsset<Vector2ScriptableData>(
        "Vector2ScriptableData", [](TypeBuilder<Vector2ScriptableData>& t) {
            t.Base<ScriptableData<glm::vec2>>().Operation("Set", &Vector2ScriptableData::Set);
            TypedAssetFields(t);
        });
    RegisterAsset<Vector3ScriptableData>(
        "Vector3ScriptableData", [](TypeBuilder<Vector3ScriptableData>& t) {
            t.Base<ScriptableData<glm::vec3>>().Operation("Set", &Vector3ScriptableData::Set);
            TypedAssetFields(t);
        });
    // Lists the hooks but no operation. A quaternion is not among the argument kinds that content
    // passes, so a file can give the starting value while later changes come from code.
    RegisterAsset<QuaternionScriptableData>("QuaternionScriptableData",
                                            [](TypeBuilder<QuaternionScriptableData>& t) {
                                                t.Base<ScriptableData<glm::quat>>();
                                                TypedAssetFields(t);
                                            });
    // Adds no operation of its own either; whether SetValue is offered rests on the ArgTraits test
    // in RegisterValueBase for Ref<Transform>.
    RegisterAsset<TransformScriptableData>("TransformScriptableData",
                                           [](TypeBuilder<TransformScriptableData>& t) {
                                               t.Base<ScriptableData<Ref<Transform>>>();
                                               TypedAssetFields(t);
                                           });

    RegisterAsset<Blackboard>("Blackboard");
}

// ---------------------------------------------------------------------------------------------
// Event assets
// ---------------------------------------------------------------------------------------------

template <class E, class T>
void RegisterValueEvent(std::string_view name) {
    // ScriptableEvent<T> is not registered as a type, so Invoke is attached to each concrete event
    // here, unlike SetValue, which sits on a registered value base. The cast picks the overload
    // that takes a const T&. Events whose T fails the ArgTraits test can be referred to by content
    // but not raised by it.
    RegisterAsset<E>(name, [](TypeBuilder<E>& t) {
        t.template Base<BaseScriptableEvent>();
        if constexpr (requires { detail::ArgTraits<T>::From(nullptr); })
            t.Operation("Invoke", static_cast<void (ScriptableEvent<T>::*)(const T&)>(
                                      &ScriptableEvent<T>::Invoke));
    });
}

void RegisterEventAssets() {
    RegisterAsset<BaseScriptableEvent>("BaseScriptableEvent");
    // The untyped event has no value to convert, so it needs no ArgTraits test, and its cast picks
    // the Invoke without arguments.
    RegisterAsset<ScriptableEvent<>>("ScriptableEvent", [](TypeBuilder<ScriptableEvent<>>& t) {
        t.Base<BaseScriptableEvent>().Operation(
            "Invoke", static_cast<void (ScriptableEvent<>::*)()>(&ScriptableEvent<>::Invoke));
    });
    // The second argument must be the value type of the event named first: it drives both the
    // ArgTraits test and the choice of Invoke.
    RegisterValueEvent<IntScriptableEvent, int>("IntScriptableEvent");
    RegisterValueEvent<FloatScriptableEvent, float>("FloatScriptableEvent");
    RegisterValueEvent<BoolScriptableEvent, bool>("BoolScriptableEvent");
    RegisterValueEvent<StringScriptableEvent, std::string>("StringScriptableEvent");
    RegisterValueEvent<Vector2ScriptableEvent, glm::vec2>("Vector2ScriptableEvent");
    RegisterValueEvent<Vector3ScriptableEvent, glm::vec3>("Vector3ScriptableEvent");
    RegisterValueEvent<QuaternionScriptableEvent, glm::quat>("QuaternionScriptableEvent");
}

// ---------------------------------------------------------------------------------------------
// Data-bank components
// ---------------------------------------------------------------------------------------------

template <class L>
void ValueListenerFields(TypeBuilder<L>& t) {
    // ScriptableDataListener is not registered itself, so every concrete listener needs this call
    // to make the inherited members visible to content. &L::m_data is, by the language rules, a
    // pointer to a member of that base template, so Field has to accept members of a base of L.
    // Offering SetData lets a callback switch the asset while the game runs.
    t.Field("m_data", &L::m_data)
        .Field("raiseOnEnable", &L::raiseOnEnable)
        .Field("raiseOnSet", &L::raiseOnSet)
        .Field("OnChanged", &L::OnChanged)
        .Operation("SetData", &L::SetData);
}

template <class L>
void RegisterValueListener(std::string_view name) {
    // For listeners that add nothing to the shared entries. One with further callback lists
    // registers itself in full and calls ValueListenerFields first, as the bool and vector
    // listeners do.
    RegisterComponent<L>(name, [](TypeBuilder<L>& t) { ValueListenerFields(t); });
}

template <class L>
void RegisterEventListener(std::string_view name) {
    // Offers no operation, so content chooses the event in the file but cannot swap it through a
    // callback, as SetData allows for value listeners.
    RegisterComponent<L>(name, [](TypeBuilder<L>& t) {
        t.Field("m_event", &L::m_event).Field("OnInvoked", &L::OnInvoked);
    });
}

void RegisterBankComponents() {
    RegisterValueListener<IntScriptableDataListener>("IntScriptableDataListener");
    RegisterValueListener<FloatScriptableDataListener>("FloatScriptableDataListener");
    RegisterValueListener<StringScriptableDataListener>("StringScriptableDataListener");
    RegisterValueListener<QuaternionScriptableDataListener>("QuaternionScriptableDataListener");
    RegisterValueListener<TransformScriptableDataListener>("TransformScriptableDataListener");
    // OnTrue and OnFalse belong to this class alone, so they are added after the shared entries. A
    // callback list left out here would still compile and be invoked, but this registration would
    // give content no way to wire it.
    RegisterComponent<BoolScriptableDataListener>(
        "BoolScriptableDataListener", [](TypeBuilder<BoolScriptableDataListener>& t) {
            ValueListenerFields(t);
            t.Field("OnTrue", &BoolScriptableDataListener::OnTrue)
                .Field("OnFalse", &BoolScriptableDataListener::OnFalse);
        });
    RegisterComponent<Vector2ScriptableDataListener>(
        "Vector2ScriptableDataListener", [](TypeBuilder<Vector2ScriptableDataListener>& t) {
            ValueListenerFields(t);
            t.Field("OnXChanged", &Vector2ScriptableDataListener::OnXChanged)
                .Field("OnYChanged", &Vector2ScriptableDataListener::OnYChanged);
        });
    RegisterComponent<Vector3ScriptableDataListener>(
        "Vector3ScriptableDataListener", [](TypeBuilder<Vector3ScriptableDataListener>& t) {
            ValueListenerFields(t);
            t.Field("OnXChanged", &Vector3ScriptableDataListener::OnXChanged)
                .Field("OnYChanged", &Vector3ScriptableDataListener::OnYChanged)
                .Field("OnZChanged", &Vector3ScriptableDataListener::OnZChanged);
        });
    // Cannot use ValueListenerFields, since it has no raiseOnSet, OnChanged or SetData. The class
    // declares its own static Reflect, so no field list is passed.
    RegisterComponent<RawScriptableDataListener>("RawScriptableDataListener");

    // This class does not derive from ScriptableEventListenerBase. It fits the same template
    // because its members are also called m_event and OnInvoked.
    RegisterEventListener<ScriptableEventListener>("ScriptableEventListener");
    RegisterEventListener<IntScriptableEventListener>("IntScriptableEventListener");
    RegisterEventListener<FloatScriptableEventListener>("FloatScriptableEventListener");
    RegisterEventListener<BoolScriptableEventListener>("BoolScriptableEventListener");
    RegisterEventListener<StringScriptableEventListener>("StringScriptableEventListener");
    RegisterEventListener<Vector2ScriptableEventListener>("Vector2ScriptableEventListener");
    RegisterEventListener<Vector3ScriptableEventListener>("Vector3ScriptableEventListener");
    RegisterEventListener<QuaternionScriptableEventListener>("QuaternionScriptableEventListener");

    RegisterComponent<TextLinkBase>("TextLinkBase");
    RegisterComponent<TextDataLink>("TextDataLink");
    // Names TextLinkBase as its base and adds only `data`; the base is registered two lines
    // earlier, in keeping with the base-first order of the assets.
    RegisterComponent<TextIntAccessorLink>(
        "TextIntAccessorLink", [](TypeBuilder<TextIntAccessorLink>& t) {
            t.Base<TextLinkBase>().Field("data", &TextIntAccessorLink::data);
        });
}

// ---------------------------------------------------------------------------------------------
// Game-state machine
// ---------------------------------------------------------------------------------------------

template <class C>
void RegisterCondition(std::string_view name) {
    // One list serves the bool, float, int and string conditions, so each class must keep all five
    // member names, whatever its value type. They share the base IStateMachineTransitionCompare,
    // and the "type" key tells them apart.
    RegisterPolymorphic<IStateMachineTransitionCompare, C>(name, [](TypeBuilder<C>& t) {
        t.Field("m_Data", &C::m_Data)
            .Field("m_compareLocal", &C::m_compareLocal)
            .Field("m_ComparedLocal", &C::m_ComparedLocal)
            .Field("m_ComparedData", &C::m_ComparedData)
            .Field("m_comparison", &C::m_comparison);
    });
}

// The enums come first, then the conditions and behaviours, then the assets and components that
// build on them.
void RegisterStateMachine() {
    // Content refers to modes by these strings, so the enumerators may be reordered in C++ without
    // touching any file. A new mode needs a line here before content can name it.
    RegisterEnum<StateTransition::TransitionMode>(
        "TransitionMode",
        {{"Automatic", StateTransition::TransitionMode::Automatic},
         {"Manual", StateTransition::TransitionMode::Manual},
         {"AutomaticAndManual", StateTransition::TransitionMode::AutomaticAndManual}});
    using Comparison = ConditionData<>::Comparison;
    // Taken from the untyped ConditionData<>, so the enum is registered once and not again for
    // each value type.
    RegisterEnum<Comparison>("Comparison", {{"Greater", Comparison::Greater},
                                            {"Less", Comparison::Less},
                                            {"Equals", Comparison::Equals},
                                            {"NotEqual", Comparison::NotEqual}});

    RegisterCondition<BoolConditionData>("BoolConditionData");
    RegisterCondition<FloatConditionData>("FloatConditionData");
    RegisterCondition<IntConditionData>("IntConditionData");
    RegisterCondition<StringConditionData>("StringConditionData");

    // The three behaviours are registered under the one base IStateBehaviour, so a field that
    // holds a behaviour accepts whichever of them its "type" key names.
    RegisterPolymorphic<IStateBehaviour, BasicStateBehaviour>("BasicStateBehaviour");
    RegisterPolymorphic<IStateBehaviour, EventStateBehaviour>(
        "EventStateBehaviour", [](TypeBuilder<EventStateBehaviour>& t) {
            t.Field("_name", &EventStateBehaviour::_name)
                .Field("onEnter", &EventStateBehaviour::onEnter)
                .Field("onExit", &EventStateBehaviour::onExit);
        });
    RegisterPolymorphic<IStateBehaviour, NestedState>(
        "NestedState", [](TypeBuilder<NestedState>& t) { t.Field("state", &NestedState::state); });

    RegisterAsset<State>("State");
    // A plain struct, unlike the State and StateMachineDescription assets around it.
    RegisterStruct<StateTransition>("StateTransition");
    // StartTransition is an operation of the asset, so a callback in content can target the
    // machine's description without a reference to the StateMachineManager component in a scene.
    RegisterAsset<StateMachineDescription>(
        "StateMachineDescription", [](TypeBuilder<StateMachineDescription>& t) {
            t.Field("_stateTransitions", &StateMachineDescription::_stateTransitions)
                .Field("_startingState", &StateMachineDescription::_startingState)
                .Field("_defaultState", &StateMachineDescription::_defaultState)
                .Operation("StartTransition", &StateMachineDescription::StartTransition);
        });

    RegisterComponent<StateMachineManager>("StateMachineManager");
    RegisterComponent<BaseStateEventListener>("BaseStateEventListener");
    RegisterComponent<StateEventListener>("StateEventListener");
    RegisterComponent<MultiStateEventListener>("MultiStateEventListener");
    RegisterComponent<StateTransitionListener>("StateTransitionListener");
}

// The field lists are the Reflect functions in foundations_demo.cpp, so a new demo field is added
// there and not here.
void RegisterDemo() {
    RegisterComponent<DemoTicker>("DemoTicker");
    RegisterComponent<DemoTraceNote>("DemoTraceNote");
}

}  // namespace

// Has to run before any content that names these types is read. The order is explicit and does not
// depend on static initialisers: data and event assets come before the components whose m_data and
// m_event fields point to them. A new group takes effect only once it is called from here.
void RegisterFoundationsTypes() {
    RegisterDataAssets();
    RegisterEventAssets();
    RegisterBankComponents();
    RegisterStateMachine();
    RegisterDemo();
}

}  // namespace em
