/*
 * Writes the system in memory into a string by giving the file writer a sink that appends. It only
 * reads the model, and during a simulation it rescales each body as the writer asks for it.
 */
#include "commands/shared_system.h"

#include "format/system_file.h"
#include "kernel/kernel.h"

namespace vantorel {

namespace {

class TextSink final : public ByteSink {
public:
    bool put(std::string_view bytes) override {
        text.append(bytes);
        return true;
    }
    std::string text;
};

}  // namespace

std::string systemBytes(const Model& model, bool simulationRunning) {
    if (!model.tableExists || walkLength(model.bodyCount) == 0) return {};
    const SystemToWrite stored = systemAsStored(model);
    SystemToWrite system = stored;
    if (simulationRunning) {
        // As saveFromSimulation writes it, with the current scale recommended.
        const float recommended = model.state.scale == 0 ? 1.0f : model.state.scale;
        // A scale of 2.5 gives a factor of 0.4. An infinite scale would give 0 and collapse the
        // bodies, so 1 replaces it.
        float f1 = static_cast<float>(1.0 / recommended);
        if (f1 == 0) f1 = 1;
        const CentreRescale rescale(f1);
        // The lambda copies stored and rescale because it is called after this block has ended.
        system = SystemToWrite{stored.bodyCount, recommended, [&model, stored, rescale](std::size_t k) {
                                   const Body b = stored.body(k);
                                   return k < model.bodies.length() ? rescale(b) : b;
                               }};
    }
    if (unwritableValue(system)) return {};
    TextSink sink;
    writeSystemFile(system, sink);
    return sink.text;
}

}  // namespace vantorel
