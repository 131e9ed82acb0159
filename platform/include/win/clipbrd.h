/* The clipboard. */
#pragma once
