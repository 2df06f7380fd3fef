// The stand-in's objects behind the metal-cpp-shaped classes. A public
// class has no data; each of its objects is one of these, reached with
// impl(). Each keeps the device it belongs to alive.
#pragma once

#include <Foundation/Foundation.hpp>
#include <Metal/Metal.hpp>
#include <MetalStandIn/StandIn.hpp>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "State.h"

namespace MTL {
namespace StandIn {
namespace detail {

class StringImpl final : public NS::String {
public:
    explicit StringImpl(std::string text) : text_(std::move(text)) {}
    void assign(std::string text) { text_ = std::move(text); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
    Live<ObjectKind::String> live_;
};
StringImpl* impl(const NS::String* s);
// Owned copy of a label or name; null stays null.
StringImpl* newString(const std::string& text);
std::string textOf(const NS::String* s);

class URLImpl final : public NS::URL {
public:
    explicit URLImpl(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

private:
    std::string path_;
    Live<ObjectKind::URL> live_;
};

class ErrorImpl final : public NS::Error {
public:
    ErrorImpl(NS::Integer code, const std::string& description);
    ~ErrorImpl() override;
    NS::Integer code() const { return code_; }
    StringImpl* description() const { return description_; }

private:
    NS::Integer code_;
    StringImpl* description_;
    Live<ObjectKind::Error> live_;
};
// Sets *error, when asked for, to an autoreleased error.
void reportError(NS::Error** error, NS::Integer code, const std::string& description);

class DeviceImpl final : public MTL::Device {
public:
    explicit DeviceImpl(const std::string& name);
    ~DeviceImpl() override;
    StringImpl* name() const { return name_; }
    NS::UInteger threadExecutionWidth() const { return width_.load(); }
    void setThreadExecutionWidth(NS::UInteger w) { width_.store(w); }

private:
    StringImpl* name_;
    std::atomic<NS::UInteger> width_{kDefaultThreadExecutionWidth};
    Live<ObjectKind::Device> live_;
};
DeviceImpl* impl(const MTL::Device* d);

// Keeps a device alive for the lifetime of the object that holds it.
class DeviceRef {
public:
    explicit DeviceRef(DeviceImpl* device) : device_(device) { device_->retain(); }
    ~DeviceRef() { device_->release(); }
    DeviceRef(const DeviceRef&) = delete;
    DeviceRef& operator=(const DeviceRef&) = delete;
    DeviceImpl* get() const { return device_; }

private:
    DeviceImpl* device_;
};

class BufferImpl final : public MTL::Buffer {
public:
    // Takes over `storage`, a block of exactly `length` bytes.
    BufferImpl(DeviceImpl* device, unsigned char* storage, NS::UInteger length, StorageMode mode);
    ~BufferImpl() override;
    DeviceImpl* device() const { return device_.get(); }
    unsigned char* storage() const { return storage_; }
    NS::UInteger length() const { return length_; }
    StorageMode mode() const { return mode_; }
    std::uint64_t serial() const { return serial_; }

private:
    DeviceRef device_;
    unsigned char* storage_;
    NS::UInteger length_;
    StorageMode mode_;
    std::uint64_t serial_;
    Live<ObjectKind::Buffer> live_;
};
BufferImpl* impl(const MTL::Buffer* b);
// Whether the buffer made with this serial is still alive at that address.
bool bufferAlive(const BufferImpl* buffer, std::uint64_t serial);

// One kernel of an installed program, shared by the libraries, functions,
// pipeline states and recorded dispatches that name it.
struct KernelInfo {
    KernelInfo(std::string n, KernelThread t, std::uint32_t mask)
        : name(std::move(n)), thread(t), indicesRead(mask) {}

    std::string name;
    KernelThread thread;
    std::uint32_t indicesRead;
    // Set when its program is uninstalled: the function may be gone with the
    // binary that held it.
    mutable std::atomic<bool> withdrawn{false};
};
using Kernels = std::vector<std::shared_ptr<const KernelInfo>>;

class LibraryImpl final : public MTL::Library {
public:
    LibraryImpl(DeviceImpl* device, Kernels kernels) : device_(device), kernels_(std::move(kernels)) {}
    DeviceImpl* device() const { return device_.get(); }
    std::shared_ptr<const KernelInfo> find(const std::string& name) const;

private:
    DeviceRef device_;
    Kernels kernels_;
    Live<ObjectKind::Library> live_;
};

class FunctionImpl final : public MTL::Function {
public:
    FunctionImpl(DeviceImpl* device, std::shared_ptr<const KernelInfo> kernel);
    ~FunctionImpl() override;
    DeviceImpl* device() const { return device_.get(); }
    const std::shared_ptr<const KernelInfo>& kernel() const { return kernel_; }
    StringImpl* name() const { return name_; }

private:
    DeviceRef device_;
    std::shared_ptr<const KernelInfo> kernel_;
    StringImpl* name_;
    Live<ObjectKind::Function> live_;
};
FunctionImpl* impl(const MTL::Function* f);

class CompileOptionsImpl final : public MTL::CompileOptions {
    Live<ObjectKind::CompileOptions> live_;
};

class PipelineImpl final : public MTL::ComputePipelineState {
public:
    PipelineImpl(DeviceImpl* device, std::shared_ptr<const KernelInfo> kernel, NS::UInteger width)
        : device_(device), kernel_(std::move(kernel)), width_(width) {}
    DeviceImpl* device() const { return device_.get(); }
    const std::shared_ptr<const KernelInfo>& kernel() const { return kernel_; }
    NS::UInteger threadExecutionWidth() const { return width_; }

private:
    DeviceRef device_;
    std::shared_ptr<const KernelInfo> kernel_;
    NS::UInteger width_;
    Live<ObjectKind::ComputePipelineState> live_;
};
PipelineImpl* impl(const MTL::ComputePipelineState* p);

}  // namespace detail
}  // namespace StandIn
}  // namespace MTL
