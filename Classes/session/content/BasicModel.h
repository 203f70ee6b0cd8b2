#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The base of the models made from reply dictionaries: a model is made by
// initFromDictionary, which hands the dictionary to the model's own
// parseFromDictionary. A model belongs to the thread that uses it.
class BasicModel {
public:
    virtual ~BasicModel() = default;

    // A new model filled from the dictionary (nothing fills it from a null one).
    template <class Model>
    static std::shared_ptr<Model> initFromDictionary(const DictRef& dict) {
        auto model = std::make_shared<Model>();
        if (dict) model->parseFromDictionary(*dict);
        return model;
    }

    // Fills the model's fields; the base has none.
    virtual void parseFromDictionary(const Dict& /*dict*/) {}

protected:
    // A reply's text field: a text, or a number's text; nothing for an
    // absent value, the null marker or a container.
    static std::optional<std::string> textOf(const Value& value);
};

}  // namespace velora::app
