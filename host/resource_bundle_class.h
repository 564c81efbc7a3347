#pragma once

// Lets generated code find the program's resources by a type that lives in the program.
class ResourceBundleClass {
};
