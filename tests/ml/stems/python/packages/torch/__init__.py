# A small stand-in for torch: numpy arrays that answer cpu() and numpy().
import numpy as np

from . import hub


class Tensor(np.ndarray):
    def cpu(self):
        return self

    def numpy(self):
        return np.asarray(self)


def from_numpy(array):
    return np.asarray(array).view(Tensor)
