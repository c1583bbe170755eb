#!/usr/bin/python3
"""Exit 0 if a screenshot of the game window shows the play scene: the clock's "TIME" label of the
play frame (pic/frame.png, opaque there) drawn exactly where the play scene draws it; 1 if not."""
import sys

import numpy as np
from PIL import Image

shot, frame = sys.argv[1], sys.argv[2]
box = (slice(12, 50), slice(25, 85))
picture = np.asarray(Image.open(shot).convert("RGB")).astype(int)
label = np.asarray(Image.open(frame).convert("RGB")).astype(int)
if picture.shape != label.shape:
    sys.exit(1)
sys.exit(0 if np.abs(picture[box] - label[box]).mean() < 8 else 1)
