/* Resources: FindResource, LoadResource, LockResource, LoadString and the rest. */
#pragma once
