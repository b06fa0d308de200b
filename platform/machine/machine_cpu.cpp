// The processor: the interrupt flag and the bus lock it stands for, the
// delivery of interrupts through the vector table to the far functions behind
// it, the program's handlers, the flags register and the machine status word.
#include "platform/machine/cpu_model.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_state.h"

namespace machine {

// Each thread has its own copy, so the depths need no locking. lock_depth is what lets guards nest
// although std::mutex is not recursive: only the step from 0 to 1 locks, and only the step back to
// 0 unlocks.
constinit thread_local ThreadContext this_thread;

namespace {

// A handler entered as the hardware enters one: interrupts disabled inside.
class HandlerScope {
 public:
  // Keeps the interrupt flag of the handler that was running, so a handler that chains to another
  // finds its own flag unchanged afterwards.
  HandlerScope() : saved_if_(this_thread.handler_if) {
    ++this_thread.handler_depth;
    this_thread.handler_if = false;
  }
  ~HandlerScope() {
    this_thread.handler_if = saved_if_;
    --this_thread.handler_depth;
  }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;

 private:
  bool saved_if_;
};

}  // namespace

// --- Interrupts -------------------------------------------------------------

void Machine::deliver_pending() {
  // One handler at a time, and none while the program on this thread has
  // interrupts disabled (its STI delivers).
  if (this_thread.handler_depth > 0 || this_thread.program_cli) return;
  State& s = *state_;
  BusGuard guard(s);
  // A handler's end of interrupt calls deliver_pending too, but that call returns at once because
  // handler_depth is above 0. What it let through is picked up here on the next round, after the
  // handler has returned.
  while (true) {
    const int irq = s.pic.next_deliverable();
    if (irq < 0) break;
    // Must come before the handler is entered, or the handler's end of interrupt would find no
    // line in service to clear.
    s.pic.acknowledge(irq);
    if (irq == 0) s.timer_interrupts.fetch_add(1);
    enter_vector(static_cast<uint8_t>(s.pic.vector_base() + irq));
  }
}

platform::FarPtr Machine::read_vector_entry(uint8_t vector) const {
  // Four bytes a vector, offset first and then segment, each low byte first: vector 8 is read from
  // 0x20 to 0x23.
  const uint8_t* entry = state_->memory.get() + vector * 4u;
  return {static_cast<uint16_t>(entry[2] | entry[3] << 8),
          static_cast<uint16_t>(entry[0] | entry[1] << 8)};
}

void Machine::enter_vector(uint8_t vector) {
  const platform::FarPtr address = read_vector_entry(vector);
  HandlerScope scope;
  call_far(address);
}

void Machine::call_far(platform::FarPtr address) {
  const State& s = *state_;
  const uint32_t linear = platform::linear_address(address);
  // Linear addresses are compared, so any segment and offset pair that names the same byte finds
  // the function.
  for (std::size_t i = 0; i < s.far_function_count; ++i) {
    const FarFunction& f = s.far_functions[i];
    if (f.linear != linear) continue;
    if (f.program != nullptr) {
      f.program();
    } else {
      f.bios(*this);
    }
    return;
  }
  fail("no handler at %04X:%04X, where an interrupt entered", address.segment,
       address.offset);
}

void Machine::disable_interrupts() {
  if (this_thread.handler_depth > 0) {
    this_thread.handler_if = false;
    return;
  }
  // A repeated CLI takes no second hold on the lock, so a single STI undoes any number of them.
  if (this_thread.program_cli) return;
  // This hold outlives the function: it is given back by release_program_lock and not by a scope.
  if (this_thread.lock_depth++ == 0) state_->lock();
  this_thread.program_cli = true;
  state_->program_if = false;
}

void Machine::enable_interrupts() {
  if (this_thread.handler_depth > 0) {
    this_thread.handler_if = true;
    return;
  }
  if (!this_thread.program_cli) return;
  // The release has to come first, since deliver_pending does nothing while program_cli is set.
  state_->release_program_lock();
  deliver_pending();
}

void Machine::State::release_program_lock() {
  if (!this_thread.program_cli) return;
  this_thread.program_cli = false;
  program_if = true;
  if (--this_thread.lock_depth == 0) unlock();
}

platform::FarPtr Machine::handler_address(platform::InterruptHandler handler) {
  State& s = *state_;
  BusGuard guard(s);
  // A handler already registered gets its old address back and uses up no further slot.
  for (std::size_t i = 0; i < s.far_function_count; ++i) {
    if (s.far_functions[i].program == handler) {
      const uint32_t linear = s.far_functions[i].linear;
      return {layout::handler_segment,
              static_cast<uint16_t>(linear - layout::handler_segment * 16u)};
    }
  }
  if (s.program_handlers == layout::handler_slots ||
      s.far_function_count == s.far_functions.size()) {
    fail("more than %u interrupt handlers", layout::handler_slots);
  }
  // Slots lie four bytes apart, so the third handler gets offset 8.
  const uint16_t offset = static_cast<uint16_t>(s.program_handlers++ * 4);
  const uint32_t linear = layout::linear(layout::handler_segment, offset);
  s.memory[linear] = 0xCF;  // IRET, for anyone who looks
  s.far_functions[s.far_function_count++] =
      FarFunction{linear, handler, nullptr};
  return {layout::handler_segment, offset};
}

void Machine::chain_interrupt(platform::FarPtr previous) {
  BusGuard guard(*state_);
  HandlerScope scope;
  call_far(previous);
}

// --- Processor
// ----------------------------------------------------------------

uint16_t Machine::read_flags() {
  const State& s = *state_;
  // Inside a handler the flag belongs to the thread, outside it to the program. The interrupt bit
  // stored in flags may be stale and is replaced.
  const bool interrupts =
      this_thread.handler_depth > 0 ? this_thread.handler_if : s.program_if;
  const uint16_t loaded = static_cast<uint16_t>(
      (s.flags & ~flag_interrupt) | (interrupts ? flag_interrupt : 0));
  return flags_as_read(s.config.cpu, loaded);
}

void Machine::write_flags(uint16_t flags) {
  // In a handler only the interrupt bit of the written value takes effect; the program's other
  // flags stay as they were.
  if (this_thread.handler_depth == 0) state_->flags = flags;
  if ((flags & flag_interrupt) != 0) {
    enable_interrupts();
  } else {
    disable_interrupts();
  }
}

uint16_t Machine::store_machine_status_word() {
  return machine_status_word(state_->config.cpu, state_->config.v86);
}

}  // namespace machine
