#pragma once
// A link to a template: a field a designer fills with {"template": "templates/gem.json"} so that
// code can Instantiate it. It points at the template's prototype tree, which the content
// database keeps (never active, never woken) for as long as it lives.
//
// Every link to one template shares one cell owned by the database, so copies made while the
// content was still loading (templates inside templates, a template that spawns itself) see the
// prototype as soon as it exists.

#include <memory>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace em {

class TemplateRef {
  public:
    /// What every link to one template shares.
    struct Cell {
        Ref<GameObject> prototype;  // checked: reads as nullptr once the database is gone
        std::string path;           // "templates/gem.json"
    };

    TemplateRef() = default;
    explicit TemplateRef(std::shared_ptr<const Cell> cell) : cell_(std::move(cell)) {}
    /// A link to any object tree (a live one too); `path` is only used in log lines.
    TemplateRef(const GameObject* prototype, std::string path)
        : cell_(std::make_shared<Cell>(Cell{const_cast<GameObject*>(prototype), std::move(path)})) {
    }

    /// Root of the prototype tree; nullptr when unset or once its database is gone.
    const GameObject* Prototype() const { return cell_ ? cell_->prototype.Get() : nullptr; }
    /// The template file relative to the content folder; empty when unset.
    const std::string& Path() const {
        static const std::string none;
        return cell_ ? cell_->path : none;
    }
    explicit operator bool() const { return Prototype() != nullptr; }
    bool operator==(const TemplateRef& other) const { return Prototype() == other.Prototype(); }

  private:
    std::shared_ptr<const Cell> cell_;
};

}  // namespace em
