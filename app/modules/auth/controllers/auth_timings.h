#pragma once

namespace velmora::auth {

// The sign-in screens' timers. Controllers take these when they are made; tests shorten them.
struct AuthTimings
{
    int tickMs = 1000;              // one step of the resend countdown
    int guestDelayMs = 30000;       // until the code screen offers the guest entry
    int usernameDebounceMs = 600;   // the user name must rest this long before it is checked

    static AuthTimings &current()
    {
        static AuthTimings timings;
        return timings;
    }
};

}  // namespace velmora::auth
