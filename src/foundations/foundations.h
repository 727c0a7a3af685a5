#pragma once
// Foundations of the game: the data bank (shared values and named events with change
// notification), the game-state machine, and the save registry that binds bank values to the
// preference store. Everything here runs on the main thread. The content shapes and the
// choices behind them are described in docs/foundations.md.
//
// Data bank: keys, values, handlers
//   data_key.h            DataKey (a name or one asset's identity), KeyView, IKey, IKeyDisplayName
//   boxed_value.h         BoxedValue: any value, untyped (the mirror's values); no allocation for
//                         numbers, vectors and short strings
//   value_traits.h        sameness (NaN equals NaN), emptiness of handles, ordering, text forms
//   composite_format.h    FormatComposite("Score: {0:N0}", value)
//   handler.h             Delegate / Handler<T> / VoidHandler (callee + object, compared by both),
//                         HandlerSet (each once, in order; dispatch calls a copy, no allocation),
//                         BankConnection (owns one subscription; Connect on sinks and providers)
//
// Data bank: registries (process-wide, never emptied by the game)
//   data_bank.h           DataProvider<T> (GetValue, TryGetValue, SetValue, IsNullAssignment),
//                         EventProvider<T> / EventProvider<> (RegisterEvent, UnregisterEvent,
//                         Connect, Invoke), Preprocessors<T>, EventSink<T>, KeyNotFoundError
//   data_preprocessor.h   DataPreprocessor<T>, DataInitialisation<T>,
//   SerialisedDataInitialisation<T>
//
// Data bank: handles designers author
//   scriptable_data.h     ReferenceBase (UseNameAsKey), ScriptableData<> (untyped:
//   OnRawValueChange,
//                         RawValue, Load), ScriptableData<T> (Value, SetValue, OnValueChange),
//                         IData<T>
//   typed_data.h          IntScriptableData ... TransformScriptableData, their preprocessor and
//                         initialisation bases, Default*Initialisation
//   data_accessor.h       DataAccessor<T> and IntDataAccessor ... QuaternionDataAccessor (a key
//   only) scriptable_event.h    BaseScriptableEvent, ScriptableEvent<> (Invoke, OnInvoked),
//   ScriptableEvent<T> blackboard.h          Blackboard, BlackboardBootstrap, InitialiseDataBank
//   (start-up order)
//
// Data bank: scene components
//   data_listeners.h      *ScriptableDataListener, RawScriptableDataListener,
//   *ScriptableEventListener text_links.h          TextLinkBase, TextDataLink, TextAccessorLink /
//   TextIntAccessorLink callback_args.h       vectors, quaternions and boxed values in callback
//   lists (as text in content)
//
// Game-state machine
//   state_interfaces.h    IStateBehaviour, IStateMachineDescription, IStateMachineTransitionCompare
//   state.h               State, StateBehaviour, BasicStateBehaviour, EventStateBehaviour,
//   NestedState state_transition.h    StateTransition (TransitionMode), ConditionData (Comparison),
//                         Bool/Float/Int/StringConditionData
//   state_machine.h       StateMachineDescription (StartTransition), StateMachineRunner
//   state_machine_manager.h  StateMachineManager: the component that runs a machine
//   state_listeners.h     StateEventListener, MultiStateEventListener, StateTransitionListener,
//                         TransitionEvent
//
// Save data
//   save_data.h           SaveData: typed store reads and writes (64-bit as text), registrations
//
// Content and start-up
//   polymorphic_codec.h   RegisterPolymorphic, codecs for std::shared_ptr<Base> and accessors
//   foundations_types.h   RegisterFoundationsTypes()
//   foundations_demo.h    DemoTicker, DemoTraceNote (for content/scenes/foundations_demo.json)

#include "foundations/blackboard.h"
#include "foundations/boxed_value.h"
#include "foundations/callback_args.h"
#include "foundations/composite_format.h"
#include "foundations/data_accessor.h"
#include "foundations/data_bank.h"
#include "foundations/data_key.h"
#include "foundations/data_listeners.h"
#include "foundations/data_preprocessor.h"
#include "foundations/foundations_demo.h"
#include "foundations/foundations_types.h"
#include "foundations/handler.h"
#include "foundations/polymorphic_codec.h"
#include "foundations/save_data.h"
#include "foundations/scriptable_data.h"
#include "foundations/scriptable_event.h"
#include "foundations/state.h"
#include "foundations/state_interfaces.h"
#include "foundations/state_listeners.h"
#include "foundations/state_machine.h"
#include "foundations/state_machine_manager.h"
#include "foundations/state_transition.h"
#include "foundations/text_links.h"
#include "foundations/typed_data.h"
#include "foundations/value_traits.h"
