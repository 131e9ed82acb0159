/* Edit and scroll-bar controls: messages and notifications. */
#pragma once
