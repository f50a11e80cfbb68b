#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Object.h"

namespace engine {

class Reflector;

/// A shared configuration asset (data/assets/<path>.json): one instance per engine, shared by its scenes.
class Asset : public Object {
 public:
  ~Asset() override = default;
  /// Called once, when the asset is first loaded (after its fields are read).
  virtual void OnEnable() {}
  virtual void Reflect(Reflector&) {}

  std::string typeName;
  std::string assetPath;
};

/// Loads and keeps the configuration assets: one database per context, so an engine's assets go with it.
class AssetDatabase {
 public:
  /// The current context's database.
  static AssetDatabase& Instance();

  /// The asset at `path` (without "asset:" and ".json"), loaded on first use. Throws LoadError on bad data.
  Asset* Load(std::string_view path);
  template <class T>
  T* Load(std::string_view path) {
    return dynamic_cast<T*>(Load(path));
  }
  /// An asset made in code (tests, code-built scenes), reachable under `path` like a loaded one.
  Asset* Add(std::string path, std::unique_ptr<Asset> asset);
  template <class T>
  T* Create(std::string path) {
    auto a = std::make_unique<T>();
    T* raw = a.get();
    Add(std::move(path), std::move(a));
    return raw;
  }
  /// Every asset loaded or added so far, in load order.
  std::vector<Asset*> Loaded() const;
  /// When false, loading skips OnEnable (the data check).
  void SetEnableOnLoad(bool on) { enableOnLoad_ = on; }

 private:
  struct Item {
    std::string path;
    std::unique_ptr<Asset> asset;
  };
  std::vector<Item> items_;
  std::vector<std::string> loading_;
  bool enableOnLoad_ = true;
};

}  // namespace engine
