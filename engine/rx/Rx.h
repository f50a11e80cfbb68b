#pragma once
// The whole reactive layer in one include. Single-threaded and synchronous: values are delivered on the main thread
// during the call that emits them, or during FrameScheduler::Tick for time-based streams. The delivery rule
// (order, subscribing and disposing during an emission, nested emissions) is written on detail::ObserverList in
// engine/rx/Observer.h.
#include "engine/rx/Disposable.h"
#include "engine/rx/FrameScheduler.h"
#include "engine/rx/FrameStreams.h"
#include "engine/rx/Observable.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/rx/Subject.h"
