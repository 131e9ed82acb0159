/* Global and local memory. */
#pragma once
