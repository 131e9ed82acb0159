/* Modules, libraries and resources. */
#pragma once
