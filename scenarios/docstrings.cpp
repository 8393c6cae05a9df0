// Cases of this part land here.
