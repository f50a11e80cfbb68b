/*
 * Maps registered names to factories, asset flags and callable methods, and C++ types back to
 * those names. Add fills both maps; creation finds the entry by name, runs its factory and stamps
 * the registered name on the new object. A base is looked up through the type map when asked for,
 * so a derived type may register before its base.
 */
#include "engine/object/TypeRegistry.h"

#include "engine/object/Asset.h"

namespace engine {

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry r;
  return r;
}

TypeRegistry::Entry& TypeRegistry::Add(std::string name, std::type_index type, bool isAsset,
                                       std::function<std::unique_ptr<Object>()> make) {
  names_[type] = name;
  // Adding a name again reuses its entry, keeping its base and methods. Map entries don't move, so
  // the returned reference survives later additions.
  auto& e = entries_[name];
  e.name = name;
  e.isAsset = isAsset;
  e.make = std::move(make);
  return e;
}

const TypeRegistry::Entry* TypeRegistry::Find(std::string_view name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

const std::string& TypeRegistry::NameOf(std::type_index type) const {
  static const std::string none;
  auto it = names_.find(type);
  return it == names_.end() ? none : it->second;
}

std::unique_ptr<Component> TypeRegistry::CreateComponent(std::string_view name) const {
  const Entry* e = Find(name);
  if (!e || e->isAsset || !e->make) return nullptr;
  auto obj = e->make();
  auto* c = static_cast<Component*>(obj.release());
  c->typeName_ = e->name;
  return std::unique_ptr<Component>(c);
}

std::unique_ptr<Asset> TypeRegistry::CreateAsset(std::string_view name) const {
  const Entry* e = Find(name);
  if (!e || !e->isAsset || !e->make) return nullptr;
  auto obj = e->make();
  auto* a = static_cast<Asset*>(obj.release());
  a->typeName = e->name;
  return std::unique_ptr<Asset>(a);
}

const TypeRegistry::Entry* TypeRegistry::BaseOf(const Entry& e) const {
  auto it = names_.find(e.base);
  return it == names_.end() ? nullptr : Find(it->second);
}

const TypeRegistry::Method* TypeRegistry::FindMethod(std::string_view typeName, std::string_view method) const {
  // The nearest type wins, so a derived method hides a base one of the same name. The walk ends at
  // the first unregistered base.
  for (const Entry* e = Find(typeName); e; e = BaseOf(*e)) {
    auto it = e->methods.find(method);
    if (it != e->methods.end()) return &it->second;
  }
  return nullptr;
}

bool TypeRegistry::IsA(std::string_view typeName, std::string_view base) const {
  // Equal names match even when neither is registered.
  if (typeName == base) return true;
  for (const Entry* e = Find(typeName); e; e = BaseOf(*e))
    if (e->name == base) return true;
  return false;
}

}  // namespace engine
