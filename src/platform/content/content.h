#pragma once
// Content: what designers author under content/ (data assets, templates, scenes, callback
// wiring), the reflection tables that let it be loaded without per-class code, and copying of
// object trees. The file format is described in docs/content-format.md.
//
// Reflection (register every content type once, before loading)
//   reflection.h      TypeRegistry, TypeInfo / FieldInfo / OperationInfo, TypeBuilder<T>,
//                     RegisterComponent / RegisterAsset / RegisterStruct / RegisterEnum, TypeOf
//   codec.h           Codec<T>: how a field type reads from JSON and copies into a clone;
//                     ReadContext (file + JSON path for errors), CloneContext (reference remap)
//   field_schema.h    SchemaContext, FieldSchema<T>: the JSON Schema of a field type
//   schema_writer.h   BuildContentSchemas / WriteContentSchemas: schemas of the content files
//
// Values designers link
//   callback_list.h   CallbackList<Args...>: persistent calls from content + run-time listeners
//   template_ref.h    TemplateRef: a link to a template, for Instantiate
//   scene_ref.h       SceneRef<T>, SceneLookup: references found by component type when used
//   data_asset.h      DataAsset (OnAssetEnable), AssetRegistry (Find<T>(name), All())
//
// Loading and running content
//   content_loader.h  ContentDatabase::Load(root) → LoadResult (database or every error)
//   content_error.h   ContentError: file, JSON path, message
//   display_settings.h DisplaySettings: the "window" object of project.json (checked with
//                     the rest of the content, read again before the window opens)
//   instantiate.h     Instantiate(original | component | TemplateRef, [position, rotation], parent)
//   scene_manager.h   SceneManager: LoadScene / ReloadActiveScene at the end of the frame,
//                     LoadSceneNow at start-up, ApplyPendingLoad for the frame loop
//
// Internal to this folder: clone.h (tree copying), loader_internal.h (the loader's parts).

#include "platform/content/callback_list.h"
#include "platform/content/codec.h"
#include "platform/content/content_error.h"
#include "platform/content/content_loader.h"
#include "platform/content/data_asset.h"
#include "platform/content/instantiate.h"
#include "platform/content/reflection.h"
#include "platform/content/scene_manager.h"
#include "platform/content/scene_ref.h"
#include "platform/content/template_ref.h"
