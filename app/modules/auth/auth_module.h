#pragma once

namespace velmora::auth {

// Registers the sign-in and profile pages with the page registry: LoginScreen (the "/login"
// route), VerifyCodeScreen, ProfileCompletionScreen, AuthFlowPage and EditProfileScreen.
void registerModule();

}  // namespace velmora::auth
