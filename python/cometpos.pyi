# The Python module cometpos: the program's engine from numpy. Stub for
# editors and type checkers; the module itself is compiled (python/).
from typing import Optional, Sequence, Union
import numpy as np
import numpy.typing as npt

Site = Union[tuple[float, float], tuple[float, float, float], str, None]
Columns = Union[Sequence[str], str, None]

class Comet:
    """A comet of an element file, as its line gives it."""
    @property
    def name(self) -> str: ...
    @property
    def designation(self) -> str: ...
    @property
    def number(self) -> str: ...
    @property
    def packed(self) -> str: ...
    @property
    def perihelion_year(self) -> float: ...
    @property
    def perihelion_month(self) -> float: ...
    @property
    def perihelion_day(self) -> float: ...
    @property
    def q(self) -> float: ...
    @property
    def e(self) -> float: ...
    @property
    def peri(self) -> float: ...
    @property
    def node(self) -> float: ...
    @property
    def incl(self) -> float: ...
    @property
    def H(self) -> Optional[float]: ...  # as the engine takes it: the file's float, widened
    @property
    def n(self) -> Optional[float]: ...
    @property
    def epoch(self) -> str: ...
    @property
    def reference(self) -> str: ...
    @property
    def line(self) -> int: ...

def read_elements(path: str) -> list[Comet]:
    """The comets of an element file (the MPC's one-line format); OSError when
    it cannot be read, ValueError when it is no element file."""
    ...

def find(comets: Sequence[Comet], name: str) -> Comet:
    """The comet the name asks for, by --comet's rules; LookupError with the program's message."""
    ...

def ephemeris(comet: Comet, times: Union[npt.NDArray[np.float64], npt.NDArray[np.datetime64]],
              site: Site = None, columns: Columns = None, scale: Optional[str] = None,
              motion: str = "perturbed", nongrav: Optional[Sequence[float]] = None,
              obscodes: str = "") -> dict[str, np.ndarray]:
    """The table's figures at the times (Julian dates on `scale`, "ut" or "tt", by default
    UT with a site and TT without; or datetime64): numpy arrays keyed by the CSV's column
    names, with jd_tt; NaN where a row has no figure. ValueError for a bad argument;
    a RuntimeWarning with the table's reason for times the integration cannot reach."""
    ...

def night(comet: Comet, date: object, site: Site, min_alt: float = 10.0, sun_below: float = -12.0,
          motion: str = "perturbed", nongrav: Optional[Sequence[float]] = None,
          obscodes: str = "") -> list[dict[str, object]]:
    """The comet's night from the date's evening: the records of --night --comet --csv."""
    ...

def tonight(comets: Sequence[Comet], date: object, site: Site, brightest: float = 12.0,
            min_window: float = 15.0, min_alt: float = 10.0, sun_below: float = -12.0,
            motion: str = "perturbed", obscodes: str = "") -> list[dict[str, object]]:
    """The comets the site can see in the night: the records of --night --csv without --comet."""
    ...
