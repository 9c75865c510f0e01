#pragma once

// The link from a page to its own store page: whether the platform's store
// takes payments now, which every way into a store page asks first.
// Main thread only.

namespace vost {

/// The platform's store device exists and takes payments.
bool StorePaymentsAllowed();

}  // namespace vost
